// The translations: every .ts file complete and current, the layout file's words in it, and the language chosen as the user expects.
#include "gui/main_window.h"
#include "gui/settings.h"
#include "files/language.h"
#include "present/words.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {

// One <message> entry of a Qt Linguist .ts file, flattened together with the name of its enclosing
// context. type holds the translation element's type attribute: empty for a finished entry,
// "unfinished", "vanished" or "obsolete" otherwise.
struct Message {
    QString context;
    QString source;
    QString translation;
    QString type;
};

// Parses a .ts file with QDomDocument and returns every message of every context in document
// order. A file that cannot be opened or parsed gives an empty list rather than a failure, so
// callers rely on size checks or set comparisons to notice it.
QList<Message> messages_of(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QDomDocument document;
    if (!document.setContent(&file))
        return {};
    QList<Message> found;
    const QDomNodeList contexts = document.elementsByTagName(QStringLiteral("context"));
    for (int c = 0; c < contexts.size(); ++c) {
        const QDomElement context = contexts.at(c).toElement();
        // The text of the context's first <name> child; a context without one gives an empty name.
        const QString name = context.firstChildElement(QStringLiteral("name")).text();
        for (QDomElement m = context.firstChildElement(QStringLiteral("message")); !m.isNull();
             m = m.nextSiblingElement(QStringLiteral("message"))) {
            // A message without a <translation> child gives a null element, whose text and
            // attribute are empty. Such an entry then looks finished but empty, which the
            // emptiness check in ts_files_are_complete reports.
            const QDomElement translation = m.firstChildElement(QStringLiteral("translation"));
            found << Message{name, m.firstChildElement(QStringLiteral("source")).text(), translation.text(),
                             translation.attribute(QStringLiteral("type"))};
        }
    }
    return found;
}

QStringList ts_files()
{
    // VANTREL_TS_FILES is a build-time string of .ts paths joined by '|'; splitting it gives one
    // path per language.
    return QString::fromUtf8(VANTREL_TS_FILES).split(QLatin1Char('|'));
}

// Collects the distinct %N markers of a text as a set, so order and repetition do not count. For
// example, "%1 of %2" and "%2 von %1" give the same set, and "%1 %1" equals "%1". Only one digit
// is matched, so "%10" counts as "%1".
QSet<QString> placeholders(QString const& text)
{
    QSet<QString> found;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("%\\d")).globalMatch(text);
    while (it.hasNext())
        found << it.next().captured();
    return found;
}

// Records every text that is looked up for translation.
class RecordingTranslator : public QTranslator {
public:
    // Mutable because translate() is const. Each lookup appends its (context, source) pair in call
    // order, duplicates included.
    mutable QList<QPair<QString, QString>> asked;
    // Reports itself non-empty, unlike a base QTranslator that has loaded nothing.
    bool isEmpty() const override { return false; }
    QString translate(char const* context, char const* source, char const*, int) const override
    {
        asked << qMakePair(QString::fromUtf8(context), QString::fromUtf8(source));
        // A null result lets the lookup fall through to the source text, so recording does not
        // change what the caller gets.
        return QString();
    }
};

} // namespace

class TestTranslations : public QObject {
    Q_OBJECT

private slots:
    // Registers the compiled resources so that the ":resources/..." and ":/i18n" paths used below
    // resolve.
    void initTestCase() { Q_INIT_RESOURCE(resources); }

    void ts_files_are_complete_data()
    {
        QTest::addColumn<QString>("path");
        // One row per .ts file, named by its file name so that a failure names the language's
        // file.
        for (QString const& path : ts_files())
            QTest::newRow(qPrintable(QFileInfo(path).fileName())) << path;
    }

    // No unfinished, empty or vanished entry; the same placeholders as the source; the
    // device's "Settings" button named as the device labels it.
    void ts_files_are_complete()
    {
        QFETCH(QString, path);
        const QList<Message> messages = messages_of(path);
        // More than 40 messages guards against a file that could not be read or parsed, since
        // messages_of then returns nothing and the loop below would pass.
        QVERIFY2(messages.size() > 40, qPrintable(path));
        for (Message const& m : messages) {
            const QString where = m.context + QLatin1String(": ") + m.source;
            // A non-empty type marks an entry that is unfinished, vanished or obsolete. The
            // message gives the type together with the context and source.
            QVERIFY2(m.type.isEmpty(), qPrintable(m.type + QLatin1String(" entry: ") + where));
            QVERIFY2(!m.translation.trimmed().isEmpty(), qPrintable(QLatin1String("empty: ") + where));
            // For example, "Step %1 of %2" translated as "Schritt %1 von %2" passes, while a
            // translation that drops %2 fails.
            QVERIFY2(placeholders(m.translation) == placeholders(m.source),
                     qPrintable(QLatin1String("placeholders differ: ") + where));
            // A source that quotes "Settings" refers to the device's button, so the translation
            // must keep the English word as printed on the device.
            if (m.source.contains(QLatin1String("\"Settings\"")))
                QVERIFY2(m.translation.contains(QLatin1String("Settings")), qPrintable(where));
        }
    }

    // The carried typeface, regular and bold, has a glyph for every character that a
    // translation uses: no text falls back to another font or shows boxes.
    void carried_fonts_hold_every_character()
    {
        // The fonts live in their own resource, apart from the one registered in initTestCase.
        Q_INIT_RESOURCE(fonts);
        for (QString const& font : {QStringLiteral(":resources/VantrelSans-Regular.otf"),
                                    QStringLiteral(":resources/VantrelSans-Bold.otf")}) {
            QFile file(font);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(font));
            // The pixel size plays no part in supportsCharacter; only the font's coverage is
            // checked.
            const QRawFont raw(file.readAll(), 11);
            QVERIFY(raw.isValid());
            // Every character of every translation in every .ts file is checked against both
            // weights. Spaces and non-printing characters such as line breaks need no glyph and
            // are skipped. The failure names the code point in lowercase hex, for example U+00e9.
            for (QString const& path : ts_files())
                for (Message const& m : messages_of(path))
                    for (QChar c : m.translation)
                        if (c.isPrint() && !c.isSpace())
                            QVERIFY2(raw.supportsCharacter(c),
                                     qPrintable(QStringLiteral("%1 has no glyph for '%2' (U+%3)")
                                                    .arg(font, QString(c))
                                                    .arg(c.unicode(), 4, 16, QLatin1Char('0'))));
        }
    }

    // lupdate over the sources finds exactly the texts that the .ts files hold.
    void ts_files_are_current()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString fresh = dir.filePath(QStringLiteral("fresh.ts"));
        QProcess lupdate;
        // Runs in the source directory so that the relative directories in
        // VANTREL_TRANSLATED_SOURCE_DIRS resolve.
        lupdate.setWorkingDirectory(QStringLiteral(VANTREL_SOURCE_DIR));
        // Without locations, only contexts and sources matter. The fresh catalogue is written into
        // the temporary directory, so the real .ts files are never touched.
        lupdate.start(QStringLiteral(LUPDATE), QStringList{QStringLiteral("-locations"), QStringLiteral("none"),
                                                           QStringLiteral("-extensions"), QStringLiteral("cpp,h")}
                                                   + QString::fromUtf8(VANTREL_TRANSLATED_SOURCE_DIRS).split(QLatin1Char('|'))
                                                   + QStringList{QStringLiteral("-ts"), fresh});
        // A run longer than 120 s fails the test instead of hanging it.
        QVERIFY(lupdate.waitForFinished(120000));
        QCOMPARE(lupdate.exitCode(), 0);
        // The key joins context and source with the unit separator \x1f, so ("ab", "c") and ("a",
        // "bc") stay distinct. Translations and types are ignored, so only which texts exist is
        // compared.
        QSet<QString> expected;
        for (Message const& m : messages_of(fresh))
            expected << m.context + QLatin1Char('\x1f') + m.source;
        // Guards against a run that wrote no messages.
        QVERIFY(!expected.isEmpty());
        for (QString const& path : ts_files()) {
            QSet<QString> held;
            for (Message const& m : messages_of(path))
                held << m.context + QLatin1Char('\x1f') + m.source;
            // Missing means in the sources but not in the file; extra means in the file but no
            // longer in the sources. Entries lupdate kept as vanished are still read by
            // messages_of, so they count as extra.
            QVERIFY2(held == expected, qPrintable(QStringLiteral("%1 is not current: run the target update_translations "
                                                                 "(missing %2, extra %3)")
                                                      .arg(path)
                                                      .arg((expected - held).size())
                                                      .arg((held - expected).size())));
        }
    }

    // Every run of words in the shipped layout file is looked up in the context "Layout",
    // and each .ts file translates it.
    void layout_words_are_translated()
    {
        const Settings::GUI gui = Settings::make_GUI(QStringLiteral(":resources/settings_GUI.json"));
        QVERIFY(!gui.labels.empty());
        RecordingTranslator recorder;
        QCoreApplication::installTranslator(&recorder);
        // Called only for the lookups it makes; the results are discarded.
        for (Settings::LabelData const& label : gui.labels)
            translated_layout_text(label.text);
        // Removed before any check, so a failure leaves no recorder installed for later tests.
        QCoreApplication::removeTranslator(&recorder);
        QSet<QString> asked;
        for (auto const& pair : recorder.asked)
            if (pair.first == QLatin1String("Layout"))
                asked << pair.second;
        // Two known texts must be among the lookups, so a recorder that saw nothing, or a changed
        // context name, fails instead of passing with nothing to check. The second shows that a
        // multi-line text is looked up as one string, line break and indentation included.
        QVERIFY(asked.contains(QStringLiteral("Firmware upgrade")));
        QVERIFY(asked.contains(QStringLiteral("2. Press \"Settings\" while\n    connecting power cable")));
        for (QString const& path : ts_files()) {
            QSet<QString> translated;
            for (Message const& m : messages_of(path))
                if (m.context == QLatin1String("Layout") && m.type.isEmpty() && !m.translation.isEmpty())
                    translated << m.source;
            for (QString const& words : asked)
                QVERIFY2(translated.contains(words), qPrintable(path + QLatin1String(" lacks: ") + words));
        }
    }

    // Rows give a text and what translated_layout_text returns for it with the German catalogue. A
    // plain text is replaced whole. Inside markup, only the words change while tags, line breaks
    // and %1 stay. A text of markup and a placeholder alone comes back unchanged, as does a text
    // the catalogue lacks.
    void markup_and_placeholders_stay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "Simulator mode" << "Simulatormodus";
        QTest::newRow("inside markup, white space kept")
            << "<span style=\"font-size:20pt\">\nFirmware version:\n<br>\n%1</span>"
            << "<span style=\"font-size:20pt\">\nFirmware-Version:\n<br>\n%1</span>";
        QTest::newRow("no letters") << "<b>%1</b>" << "<b>%1</b>";
        QTest::newRow("not in the catalogue") << "Never heard of" << "Never heard of";
    }

    void markup_and_placeholders_stay()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QTranslator german;
        // Loads vantrel_de from the :/i18n resource; the row fails if it is missing.
        QVERIFY(german.load(QStringLiteral("vantrel_de"), QStringLiteral(":/i18n")));
        QCoreApplication::installTranslator(&german);
        const QString result = translated_layout_text(text);
        // Removed straight after the call, so later rows and tests start untranslated.
        QCoreApplication::removeTranslator(&german);
        QCOMPARE(result, shown);
    }

    // requested is the command-line choice and ui_languages the user's languages in order of
    // preference. The locale rows show that the first language the tool speaks wins: it-IT is
    // skipped for de-DE, while en-GB before de-DE gives "en". A requested language wins even when
    // untranslated, and "de_AT.UTF-8" is reduced to "de".
    void language_chosen_data()
    {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QStringList>("ui_languages");
        QTest::addColumn<QString>("language");
        QTest::newRow("German locale") << "" << QStringList{"de-DE", "de"} << "de";
        QTest::newRow("French of Canada") << "" << QStringList{"fr-CA"} << "fr";
        QTest::newRow("Spanish of Mexico") << "" << QStringList{"es-MX", "es"} << "es";
        QTest::newRow("C locale") << "" << QStringList{"en-US"} << "en";
        QTest::newRow("untranslated, then German (LANGUAGE=it:de)") << "" << QStringList{"it-IT", "de-DE"} << "de";
        QTest::newRow("English before German (LANGUAGE=en:de)") << "" << QStringList{"en-GB", "de-DE"} << "en";
        QTest::newRow("nothing the tool speaks") << "" << QStringList{"ja-JP"} << "en";
        QTest::newRow("none") << "" << QStringList{} << "en";
        QTest::newRow("option wins") << "fr" << QStringList{"de-DE"} << "fr";
        QTest::newRow("option as a locale name") << "de_AT.UTF-8" << QStringList{"en-US"} << "de";
        QTest::newRow("option for an untranslated language") << "it" << QStringList{"de-DE"} << "it";
    }

    void language_chosen()
    {
        QFETCH(QString, requested);
        QFETCH(QStringList, ui_languages);
        QTEST(Language::choose(requested, ui_languages), "language");
    }

    // The first element is the program name and is never parsed. The language is taken from
    // "--language X" or "--language=X". A missing value or an option after "--" gives an empty
    // result.
    void language_option_found_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("requested");
        QTest::newRow("separate") << QStringList{"tool", "-s", "--language", "de"} << "de";
        QTest::newRow("joined") << QStringList{"tool", "--language=fr", "-l"} << "fr";
        QTest::newRow("absent") << QStringList{"tool", "-s"} << "";
        QTest::newRow("without its value") << QStringList{"tool", "--language"} << "";
        QTest::newRow("after --") << QStringList{"tool", "--", "--language", "de"} << "";
        QTest::newRow("program name is not an option") << QStringList{"--language=de"} << "";
    }

    void language_option_found()
    {
        QFETCH(QStringList, arguments);
        QTEST(Language::requested_in(arguments), "requested");
    }

    // Installing a language translates the tool's words and Qt's own (the command line's help).
    void install_translates_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("done");
        QTest::newRow("de") << "de" << "Fertig. USB-Kabel abziehen.";
        QTest::newRow("fr") << "fr" << "Terminé. Débranchez le câble USB.";
        QTest::newRow("es") << "es" << "Listo. Desconecte el cable USB.";
        QTest::newRow("en") << "en" << "Done. Disconnect USB cable.";
    }

    void install_translates()
    {
        QFETCH(QString, language);
        // install succeeds for all four rows, English included.
        QVERIFY(Language::install(QCoreApplication::instance(), language));
        QTEST(Words::bar_done(), "done");
        const QString version =
            QCoreApplication::translate("QCommandLineParser", "Displays version information.");
        // Qt's own QCommandLineParser text must be translated exactly when the language is not
        // English.
        QCOMPARE(version == QLatin1String("Displays version information."), language == QLatin1String("en"));
        // Qt has no French or Spanish text for its help option: the tool's own has.
        const QString help = Language::help_option().description();
        // The help option's description must change for every non-English row, French and Spanish
        // included.
        QCOMPARE(help == QLatin1String("Displays help on commandline options."), language == QLatin1String("en"));
    }

    // Each row starts in English: the translators installed by the last are removed.
    void cleanup()
    {
        // Translators that Language::install made as children of the application are removed and
        // deleted after every row. Translators on the stack, such as german and recorder, have no
        // parent and are removed by their own tests.
        for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
        // Confirms that the source texts are back before the next row or test.
        QCOMPARE(Words::bar_done(), QStringLiteral("Done. Disconnect USB cable."));
    }

    void unknown_language_is_not_installed()
    {
        // "it" is not translated, so install refuses it and the words stay English.
        QVERIFY(!Language::install(QCoreApplication::instance(), QStringLiteral("it")));
        QCOMPARE(Words::bar_done(), QStringLiteral("Done. Disconnect USB cable."));
    }
};

QTEST_MAIN(TestTranslations)
#include "test_translations.moc"
