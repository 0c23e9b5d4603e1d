// The language the tool speaks: chosen from the command line or the system's locale, with its translations installed.
#pragma once

#include <QCommandLineOption>
#include <QString>
#include <QStringList>

class QCoreApplication;

namespace Language {

// The languages the tool is translated into, besides English, its own.
QStringList translated();

// Whether the tool speaks `code` ("de"): English or one of translated().
bool speaks(QString const& code);

// The value of --language in raw program arguments ("--language de", "--language=de");
// empty when not given. Read before the command line is parsed, so that the parser's own
// texts (--help) are already in that language.
QString requested_in(QStringList const& arguments);

// The language to speak: `requested` when given, else the first of the user's interface
// languages (QLocale::system().uiLanguages(): LANGUAGE, LC_ALL, LC_MESSAGES, LANG) that is
// English or translated; English otherwise. Codes come back lower case, language only.
QString choose(QString const& requested, QStringList const& ui_languages);

// Installs the translators for `code` (the tool's and Qt's own) into `app`; English needs
// none. False when `code` is not a language the tool speaks.
bool install(QCoreApplication* app, QString const& code);

// The language's own name ("Deutsch"), for the header of a saved log.
QString native_name(QString const& code);

// -h/--help, described in the user's language: Qt's own help option
// (QCommandLineParser::addHelpOption) has no French or Spanish text in Qt 5.15. A front
// end adds it and, when it is set, calls QCommandLineParser::showHelp().
QCommandLineOption help_option();
// -v/--version, for the same reason; a front end calls QCommandLineParser::showVersion().
QCommandLineOption version_option();
// --language CODE, described for --help. Its value is read before parsing (requested_in);
// every front end lists it so that it is no unknown option.
QCommandLineOption language_option();

} // namespace Language
