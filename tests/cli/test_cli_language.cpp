// vantrel-upgrade-cli in the user's language: --help and the human lines on standard error follow the
// locale or --language, while JSON stays English.
#include "help_phrases.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Upper bound for one run, so that a hung tool fails the test instead of blocking it.
constexpr int run_timeout_ms = 120000;

// The locale of the test environment, made explicit: English.
const QStringList english{"LC_ALL=C.UTF-8", "LANGUAGE="};

struct Run {
    int exit_code = -1;
    QString out;
    QString err;
};

// The JSON objects of `out`, one a line, without the field that differs from run to run.
QList<QJsonObject> objects(QString const& out)
{
    QList<QJsonObject> list;
    for (QString const& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
        object.remove(QStringLiteral("seconds"));
        list << object;
    }
    return list;
}

} // namespace

class TestCliLanguage : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QString path(QString const& name) const { return dir_.filePath(name); }

    // No display, every folder the tool or the simulator writes to the test's own, and the
    // locale variables as `locale` sets them ("NAME=" removes one).
    QProcessEnvironment environment(QStringList const& locale) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (char const* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        env.insert(QStringLiteral("TMPDIR"), path(QStringLiteral("tmp")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
        env.insert(QStringLiteral("VANTREL_SIMULATOR_STATE_DIR"), path(QStringLiteral("state")));
        env.insert(QStringLiteral("VANTREL_SIMULATOR_DIR"), QStringLiteral(SIMULATOR_DIR));
        for (QString const& setting : locale) {
            const QString name = setting.section(QLatin1Char('='), 0, 0);
            const QString value = setting.section(QLatin1Char('='), 1);
            if (value.isEmpty())
                env.remove(name);
            else
                env.insert(name, value);
        }
        return env;
    }

    void configure(QString const& configuration)
    {
        QProcess setup;
        setup.setProcessEnvironment(environment(english));
        setup.start(QStringLiteral(SIMULATOR_DIR "/dfu-util_simulator.sh"),
                    {"--dfu-util-command", "setup_prepared_config", configuration});
        QVERIFY(setup.waitForFinished(run_timeout_ms));
        QCOMPARE(setup.exitCode(), 0);
    }

    // Runs the tool with the simulated dfu-util.
    Run run(QStringList const& arguments, QStringList const& locale) const
    {
        QProcess tool;
        tool.setProcessEnvironment(environment(locale));
        tool.start(QStringLiteral(UPGRADE_CLI), QStringList{"-s"} + arguments);
        Run result;
        if (!tool.waitForFinished(run_timeout_ms) || tool.exitStatus() != QProcess::NormalExit)
            return result;
        result.exit_code = tool.exitCode();
        result.out = QString::fromUtf8(tool.readAllStandardOutput());
        result.err = QString::fromUtf8(tool.readAllStandardError());
        return result;
    }

    QStringList left_behind() const
    {
        return QDir(path(QStringLiteral("tmp"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        for (char const* folder : {"home", "tmp", "runtime", "state"})
            QVERIFY(QDir(dir_.path()).mkpath(QLatin1String(folder)));
    }

    // Not one English phrase of the help is left, and every line fits an 80-column terminal.
    void help_data()
    {
        QTest::addColumn<QStringList>("locale");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("LANG=de_DE") << QStringList{"LC_ALL=", "LANG=de_DE.UTF-8"} << QStringList{"--help"};
        QTest::newRow("LANG=fr_FR") << QStringList{"LC_ALL=", "LANG=fr_FR.UTF-8"} << QStringList{"--help"};
        QTest::newRow("LANG=es_ES") << QStringList{"LC_ALL=", "LANG=es_ES.UTF-8"} << QStringList{"--help"};
        QTest::newRow("LC_MESSAGES=fr_FR over LANG=en_US")
            << QStringList{"LC_ALL=", "LANG=en_US.UTF-8", "LC_MESSAGES=fr_FR.UTF-8"} << QStringList{"-h"};
        QTest::newRow("LANGUAGE=es:en over LANG=en_US")
            << QStringList{"LC_ALL=", "LANG=en_US.UTF-8", "LANGUAGE=es:en"} << QStringList{"--help"};
        QTest::newRow("--language de under en_US")
            << QStringList{"LC_ALL=en_US.UTF-8"} << QStringList{"--language", "de", "--help"};
        QTest::newRow("--language=fr after the command") << QStringList{"LC_ALL=en_US.UTF-8"}
                                                          << QStringList{"upgrade", "--help", "--language=fr"};
    }

    void help()
    {
        QFETCH(QStringList, locale);
        QFETCH(QStringList, arguments);
        const Run reference = run({"--help"}, english);
        QCOMPARE(reference.exit_code, 0);
        const QStringList phrases = help_phrases::of(reference.out);
        // The English help has its sentences, or the test would prove nothing.
        QVERIFY2(phrases.size() > 30, qPrintable(reference.out));

        const Run translated = run(arguments, locale);
        QCOMPARE(translated.exit_code, 0);
        QVERIFY2(help_phrases::left_in(translated.out, phrases).isEmpty(),
                 qPrintable(help_phrases::left_in(translated.out, phrases).join(QLatin1Char('\n'))));
        QVERIFY2(help_phrases::too_wide(translated.out).isEmpty(),
                 qPrintable(help_phrases::too_wide(translated.out).join(QLatin1Char('\n'))));
        QCOMPARE(translated.err, QString());
        QCOMPARE(left_behind(), QStringList());
    }

    // The same run in English and in another language: the exit status and the JSON are the
    // same, the human lines are not.
    void human_lines_data()
    {
        QTest::addColumn<QString>("configuration");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("locale");
        // Added to the arguments of the translated run only.
        QTest::addColumn<QStringList>("language_option");
        QTest::addColumn<int>("exit_code");
        // Said on standard error in that language, and in English.
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("said_in_english");
        QTest::newRow("no device, German") << "no-device" << QStringList{"list"}
                                           << QStringList{"LC_ALL=", "LANG=de_DE.UTF-8"} << QStringList() << 2
                                           << "Kein DFU-Gerät ist angeschlossen." << "No DFU device is connected.";
        QTest::newRow("another product, French, JSON")
            << "with-other-product" << QStringList{"list", "--json"} << QStringList{"LC_ALL=fr_FR.UTF-8"} << QStringList()
            << 0
            << "refusé : un autre produit" << "refused: another product";
        QTest::newRow("upgraded, Spanish, JSON")
            << "older-revision" << QStringList{"upgrade", "--json"} << QStringList{"LC_ALL=en_US.UTF-8"}
            << QStringList{"--language", "es"} << 0 << "actualizado de 3.1.0 a 3.2.0, releído y verificado"
            << "upgraded from 3.1.0 to 3.2.0, read back and verified";
        QTest::newRow("two devices without --serial, German")
            << "with-other-product" << QStringList{"upgrade", "--json"} << QStringList{"LANGUAGE=de"} << QStringList()
            << 2
            << "2 DFU-Geräte sind angeschlossen" << "2 DFU devices are connected";
        QTest::newRow("a usage error, French") << "older-revision" << QStringList{"flash"}
                                               << QStringList{"LC_ALL=fr_FR.UTF-8"} << QStringList() << 1
                                               << "commande inconnue « flash »" << "unknown command 'flash'";
    }

    void human_lines()
    {
        QFETCH(QString, configuration);
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, locale);
        QFETCH(QStringList, language_option);
        QFETCH(int, exit_code);
        QFETCH(QString, said);
        QFETCH(QString, said_in_english);

        configure(configuration);
        const Run reference = run(arguments, english);
        configure(configuration);
        const Run translated = run(arguments + language_option, locale);

        QCOMPARE(reference.exit_code, exit_code);
        QCOMPARE(translated.exit_code, exit_code);
        QVERIFY2(reference.err.contains(said_in_english), qPrintable(reference.err));
        QVERIFY2(translated.err.contains(said), qPrintable(translated.err));
        QVERIFY2(!translated.err.contains(said_in_english), qPrintable(translated.err));
        QCOMPARE(objects(translated.out), objects(reference.out));
        QCOMPARE(left_behind(), QStringList());
    }

    // A language the tool does not speak is a usage error, said in English.
    void unknown_language()
    {
        const Run tried = run({"list", "--language", "xx"}, {"LC_ALL=", "LANG=de_DE.UTF-8"});
        QCOMPARE(tried.exit_code, 1);
        QVERIFY2(tried.err.contains("--language takes de, en, es or fr, not 'xx'"), qPrintable(tried.err));
        QCOMPARE(left_behind(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestCliLanguage)
#include "test_cli_language.moc"
