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

struct WindowOptions {
    const QCommandLineOption use_simulator{{QStringLiteral("s"), QStringLiteral("use-simulator")},
                                           QStringLiteral("Use simulated device interaction."), QString(), QString()};
    const QCommandLineOption no_use_simulator{{QStringLiteral("S"), QStringLiteral("no-use-simulator")},
                                              QStringLiteral("Disable use of simulated device interaction."),
                                              QString(), QString()};
    const QCommandLineOption log_window{{QStringLiteral("l"), QStringLiteral("use-log-window")},
                                        QStringLiteral("Enable use of log window (open it with Ctrl-l)"), QString(),
                                        QString()};

    void add_to(QCommandLineParser& parser) const
    {
        parser.addOptions({use_simulator, no_use_simulator, log_window});
        parser.setApplicationDescription(QCoreApplication::translate(
            "command_line", "Upgrades the firmware of Vantrel devices in their DFU bootloader, in a window. On a "
                            "service bench without a display, use vantrel-upgrade-cli."));
        // -h/--help prints the options, -v/--version the program's name and version; both
        // end the process with success.
        parser.addHelpOption();
        if (QCoreApplication::applicationVersion().isEmpty())
            QCoreApplication::setApplicationVersion(QStringLiteral(VANTREL_VERSION));
        parser.addVersionOption();
    }
};

} // namespace

void parse_arguments(QCoreApplication* app)
{
    QCommandLineParser parser;
    const WindowOptions options;
    options.add_to(parser);
    parser.process(*app);

    qDebug().nospace() << "Initial value of 'simulator::use'=" << (simulator::use ? "true" : "false")
                       << ", isSet('-s')=" << (parser.isSet(options.use_simulator) ? "true" : "false")
                       << ", isSet('-S')=" << (parser.isSet(options.no_use_simulator) ? "true" : "false");

    if (parser.isSet(options.use_simulator))
        simulator::use = true;
    if (parser.isSet(options.no_use_simulator))
        simulator::use = false;
    if (parser.isSet(options.log_window))
        use_log_window = true;
}

void answer_without_window(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    WindowOptions().add_to(parser);
    if (parser.parse(arguments) && !parser.isSet(QStringLiteral("help")) && !parser.isSet(QStringLiteral("version")))
        return;
    // The parser prints the answer (or what is wrong) and ends the process, as it does for
    // the window.
    QCoreApplication app(argc, argv);
    parse_arguments(&app);
}
