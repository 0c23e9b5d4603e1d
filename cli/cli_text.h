// Cli: the translation context of every word the command line shows a person.
#pragma once

#include <QCoreApplication>

// Human lines and --help go through Cli::tr; JSON, log lines and the command table never
// do. Texts that appear both in JSON (as written) and to a person (translated) are marked
// with QT_TRANSLATE_NOOP("Cli", ...) and translated where they are shown.
class Cli {
    Q_DECLARE_TR_FUNCTIONS(Cli)
};
