// The window's program started where there is no display: --help, --version and a wrong option are
// answered, a start fails saying what to use instead, and no working directory is left behind.
#include "help_phrases.h"
#include "version.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QtTest>

namespace {

struct Run {
    int exit_code = -1;
    QString out;
    QString err;
    // What the tool left in its temporary folder.
    QStringList left;
};

// Runs the window's program where no display can be opened, with the locale variables as
// `locale` sets them ("NAME=" removes one).
Run run_without_display(QStringList const& arguments, QStringList const& locale = {})
{
    QTemporaryDir tmp;
    // The single-instance lock of this run alone: a tool the developer has open, or
    // another test's, is none of its business.
    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // The platform a desktop session would use, here without its display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("TMPDIR"), tmp.path());
    env.insert(QStringLiteral("HOME"), tmp.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    for (QString const& setting : locale) {
        const QString name = setting.section(QLatin1Char('='), 0, 0);
        const QString value = setting.section(QLatin1Char('='), 1);
        if (value.isEmpty())
            env.remove(name);
        else
            env.insert(name, value);
    }
    QProcess tool;
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(UPGRADE_TOOL), arguments);
    Run result;
    if (!tmp.isValid() || !runtime.isValid() || !tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit)
        return result;
    result.exit_code = tool.exitCode();
    result.out = QString::fromUtf8(tool.readAllStandardOutput());
    result.err = QString::fromUtf8(tool.readAllStandardError());
    result.left = QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    return result;
}

} // namespace

class TestWindowWithoutDisplay : public QObject {
    Q_OBJECT

private slots:
    void start_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("succeeds");
        // Standard output, or standard error for a failure, contains this.
        QTest::addColumn<QString>("said");
        QTest::newRow("--help") << QStringList{"--help"} << true << "Usage: ";
        QTest::newRow("-h with a switch") << QStringList{"-s", "-h"} << true << "vantrel-upgrade-cli";
        QTest::newRow("--version") << QStringList{"--version"} << true << "vantrel-upgrade-tool " VANTREL_VERSION "\n";
        QTest::newRow("an unknown option") << QStringList{"--frobnicate"} << false << "Unknown option 'frobnicate'";
        QTest::newRow("the window") << QStringList{"-s"} << false << "use vantrel-upgrade-cli";
    }

    void start()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, succeeds);
        QFETCH(QString, said);

        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        // The single-instance lock of this run alone: a tool the developer has open, or
        // another test's, is none of its business.
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // The platform a desktop session would use, here without its display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("TMPDIR"), tmp.path());
        env.insert(QStringLiteral("HOME"), tmp.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        QProcess tool;
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(UPGRADE_TOOL), arguments);
        QVERIFY(tool.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(tool.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(tool.readAllStandardError());
        if (succeeds) {
            QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
            QCOMPARE(tool.exitCode(), 0);
            QVERIFY2(out.contains(said), qPrintable(out));
        } else {
            QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
            QCOMPARE(tool.exitCode(), 1);
            QVERIFY2(err.contains(said), qPrintable(err));
            // Qt's own advice does not come first, nor at all: the tool's line says it.
            QVERIFY2(!err.contains(QLatin1String("Reinstalling the application")), qPrintable(err));
        }
        QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    // The window's --help and its words without a display follow the language as its
    // window does: not one English phrase left, every line within 80 columns.
    void in_language_data()
    {
        QTest::addColumn<QStringList>("locale");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exit_code");
        // Standard error of a start that fails says this.
        QTest::addColumn<QString>("said");
        QTest::newRow("--help, LANG=de_DE") << QStringList{"LC_ALL=", "LANG=de_DE.UTF-8"} << QStringList{"--help"}
                                            << 0 << QString();
        QTest::newRow("--help, LC_ALL=es_ES") << QStringList{"LC_ALL=es_ES.UTF-8"} << QStringList{"-h"} << 0
                                              << QString();
        QTest::newRow("--help --language fr under en_US")
            << QStringList{"LC_ALL=en_US.UTF-8"} << QStringList{"--help", "--language", "fr"} << 0 << QString();
        QTest::newRow("the window, LANG=de_DE")
            << QStringList{"LC_ALL=", "LANG=de_DE.UTF-8"} << QStringList{"-s"} << 1
            << "vantrel-upgrade-tool braucht einen Bildschirm für sein Fenster.";
        QTest::newRow("the window, --language es under en_US")
            << QStringList{"LC_ALL=en_US.UTF-8"} << QStringList{"-s", "--language=es"} << 1
            << "vantrel-upgrade-tool necesita una pantalla para su ventana.";
        // A language the tool does not speak is a usage error in the user's own language,
        // not a window in English.
        QTest::newRow("the window, --language it under de_DE")
            << QStringList{"LC_ALL=", "LANG=de_DE.UTF-8"} << QStringList{"-s", "--language", "it"} << 1
            << QString::fromUtf8("vantrel-upgrade-tool: --language erwartet de, en, es oder fr, nicht „it“");
        // Qt's own "Reinstalling the application may fix this problem" is not said: the
        // tool says what is missing.
        QTest::newRow("the window, a platform plugin that is not installed")
            << QStringList{"LC_ALL=en_US.UTF-8", "QT_QPA_PLATFORM=vantrel-none"} << QStringList{"-s"} << 1
            << "vantrel-upgrade-tool cannot open its window: Qt's platform plugin \"vantrel-none\" is not installed.";
        QTest::newRow("the window, --language=it under en_US")
            << QStringList{"LC_ALL=en_US.UTF-8"} << QStringList{"--language=it"} << 1
            << "vantrel-upgrade-tool: --language takes de, en, es or fr, not 'it'";
    }

    void in_language()
    {
        QFETCH(QStringList, locale);
        QFETCH(QStringList, arguments);
        QFETCH(int, exit_code);
        QFETCH(QString, said);
        const Run reference = run_without_display({"--help"});
        QCOMPARE(reference.exit_code, 0);
        const QStringList phrases = help_phrases::of(reference.out);
        // The English help has its sentences, or the test would prove nothing.
        QVERIFY2(phrases.size() > 5, qPrintable(reference.out));

        const Run translated = run_without_display(arguments, locale);
        QCOMPARE(translated.exit_code, exit_code);
        if (exit_code == 0) {
            QVERIFY2(help_phrases::left_in(translated.out, phrases).isEmpty(),
                     qPrintable(help_phrases::left_in(translated.out, phrases).join(QLatin1Char('\n'))));
            QVERIFY2(help_phrases::too_wide(translated.out).isEmpty(),
                     qPrintable(help_phrases::too_wide(translated.out).join(QLatin1Char('\n'))));
            // A line wrapped before a French colon would start with it.
            QVERIFY2(!translated.out.contains(QRegularExpression(QStringLiteral("^\\s*[:;]"),
                                                                  QRegularExpression::MultilineOption)),
                     qPrintable(translated.out));
        } else {
            QVERIFY2(translated.err.contains(said), qPrintable(translated.err));
            QVERIFY2(!translated.err.contains(QLatin1String("needs a display")), qPrintable(translated.err));
            QVERIFY2(!translated.err.contains(QLatin1String("Reinstalling the application")), qPrintable(translated.err));
        }
        QCOMPARE(translated.left, QStringList());
    }
};

QTEST_GUILESS_MAIN(TestWindowWithoutDisplay)
#include "test_window_without_display.moc"
