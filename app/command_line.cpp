// Reads the command line and sets the simulator and log window switches.
#include "app/command_line.h"

#include "simulator/simulator.h"
#include "version.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDebug>

bool use_log_window = false;

namespace {

// The translation context of the command line's texts.
class CommandLine {
    Q_DECLARE_TR_FUNCTIONS(CommandLine)
};

} // namespace

void parse_arguments(QCoreApplication* app)
{
    QCommandLineParser parser;
    const QCommandLineOption use_simulator({QStringLiteral("s"), QStringLiteral("use-simulator")},
                                           CommandLine::tr("Use simulated device interaction."), QString(), QString());
    const QCommandLineOption no_use_simulator({QStringLiteral("S"), QStringLiteral("no-use-simulator")},
                                              CommandLine::tr("Disable use of simulated device interaction."),
                                              QString(), QString());
    const QCommandLineOption log_window({QStringLiteral("l"), QStringLiteral("use-log-window")},
                                        CommandLine::tr("Enable use of log window (open it with Ctrl-l)"), QString(),
                                        QString());
    // Read before parsing (present/language.h); listed here for --help and so that it is
    // no unknown option.
    const QCommandLineOption language({QStringLiteral("language")},
                                      CommandLine::tr("Speak this language: de, en, es or fr (default: the system's)."),
                                      CommandLine::tr("code"));
    parser.addOptions({use_simulator, no_use_simulator, log_window, language});
    // -v/--version prints the program's name and version and ends the process with success.
    if (QCoreApplication::applicationVersion().isEmpty())
        QCoreApplication::setApplicationVersion(QStringLiteral(VANTREL_VERSION));
    parser.addVersionOption();
    parser.process(*app);

    qDebug().nospace() << "Initial value of 'simulator::use'=" << (simulator::use ? "true" : "false")
                       << ", isSet('-s')=" << (parser.isSet(use_simulator) ? "true" : "false")
                       << ", isSet('-S')=" << (parser.isSet(no_use_simulator) ? "true" : "false");

    if (parser.isSet(use_simulator))
        simulator::use = true;
    if (parser.isSet(no_use_simulator))
        simulator::use = false;
    if (parser.isSet(log_window))
        use_log_window = true;
}
