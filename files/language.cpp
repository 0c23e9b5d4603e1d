// The language the tool speaks: chosen from the command line or the system's locale, with its translations installed.
#include "files/language.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>

// Outside any namespace, as Qt's resource registration requires.
static void register_translations()
{
    // Registers the i18n bundle, and only from install, just before the translators are loaded
    // from ":/i18n".
    Q_INIT_RESOURCE(i18n);
}

namespace Language {

namespace {

const QString english = QStringLiteral("en");

// "de-DE", "de_DE.UTF-8", "DE" all speak "de".
QString language_of(QString const& name)
{
    // Example: " de_DE.UTF-8" is trimmed and lowered to "de_de.utf-8"; its first separator, "_",
    // is at index 2, so truncation leaves "de".
    QString code = name.trimmed().toLower();
    const int cut = code.indexOf(QRegularExpression(QStringLiteral("[-_.@]")));
    if (cut >= 0)
        code.truncate(cut);
    return code;
}

} // namespace

bool speaks(QString const& code)
{
    // English is checked on its own because translated() leaves it out.
    return code == english || translated().contains(code);
}

QStringList translated()
{
    return {QStringLiteral("de"), QStringLiteral("fr"), QStringLiteral("es")};
}

QString requested_in(QStringList const& arguments)
{
    const QString option = QStringLiteral("--language");
    // Starts at 1 to skip the program name; a "--" ends the options, so any later "--language" is
    // an argument.
    for (int i = 1; i < arguments.size(); ++i) {
        QString const& argument = arguments.at(i);
        if (argument == QLatin1String("--"))
            break;
        // A trailing "--language" with no value gives an empty string, the same as not giving it,
        // so choose() falls back to the system's languages.
        if (argument == option)
            return i + 1 < arguments.size() ? arguments.at(i + 1) : QString();
        if (argument.startsWith(option + QLatin1Char('=')))
            return argument.mid(option.size() + 1);
    }
    return QString();
}

QString choose(QString const& requested, QStringList const& ui_languages)
{
    // A requested language is reduced to its code but not checked here; install() then returns
    // false for one the tool does not speak.
    if (!requested.isEmpty())
        return language_of(requested);
    // The first spoken language wins in the order given: ["pt-BR", "fr-CA", "de"] yields "fr".
    for (QString const& name : ui_languages) {
        const QString code = language_of(name);
        if (speaks(code))
            return code;
    }
    return english;
}

bool install(QCoreApplication* app, QString const& code)
{
    if (code == english)
        return true;
    if (!translated().contains(code))
        return false;
    register_translations();
    // Qt's own texts first (standard dialogs, the command line's --help), then the tool's.
    for (QString const& file : {QStringLiteral("qtbase_%1").arg(code), QStringLiteral("vantrel_%1").arg(code)}) {
        // Parented to app, so an installed translator lives as long as the application.
        auto* translator = new QTranslator(app);
        if (!translator->load(file, QStringLiteral(":/i18n"))) {
            // When the tool's own file fails, Qt's translator from the first pass stays installed
            // while false is returned.
            delete translator;
            return false;
        }
        app->installTranslator(translator);
    }
    return true;
}

QCommandLineOption help_option()
{
    return QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                              QCoreApplication::translate("Language", "Displays help on commandline options."));
}

QCommandLineOption version_option()
{
    return QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                              QCoreApplication::translate("Language", "Displays version information."));
}

QCommandLineOption language_option()
{
    return QCommandLineOption(
        {QStringLiteral("language")},
        QCoreApplication::translate("Language", "Speak this language: de, en, es or fr (default: the system's)."),
        QCoreApplication::translate("Language", "code"));
}

QString native_name(QString const& code)
{
    const QLocale locale(code);
    const QString name = locale.nativeLanguageName();
    // An empty native name, as for a code QLocale does not know, falls back to the code itself.
    return name.isEmpty() ? code : name;
}

} // namespace Language
