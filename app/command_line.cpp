// Reads the command line and sets the simulator and log window switches.
#include "app/command_line.h"

#include "files/language.h"
#include "version.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDebug>
#include <QLocale>

#include <cstdio>
#include <cstdlib>

namespace {

// The translation context of the command line's texts.
class CommandLine {
    Q_DECLARE_TR_FUNCTIONS(CommandLine)
};

// The window's options; built after the language is installed, as their descriptions
// are translated.
struct WindowCommandLine {
    const QCommandLineOption use_simulator{{QStringLiteral("s"), QStringLiteral("use-simulator")},
                                           CommandLine::tr("Use simulated device interaction."), QString(), QString()};
    const QCommandLineOption no_use_simulator{{QStringLiteral("S"), QStringLiteral("no-use-simulator")},
                                              CommandLine::tr("Disable use of simulated device interaction."),
                                              QString(), QString()};
    const QCommandLineOption log_window{{QStringLiteral("l"), QStringLiteral("use-log-window")},
                                        CommandLine::tr("Enable use of log window (open it with Ctrl+L)"), QString(),
                                        QString()};
    // Read before parsing (files/language.h); listed here for --help and so that it is
    // no unknown option.
    const QCommandLineOption language = Language::language_option();
    const QCommandLineOption help = Language::help_option();
    const QCommandLineOption version = Language::version_option();

    void add_to(QCommandLineParser& parser) const
    {
        parser.addOptions({use_simulator, no_use_simulator, log_window, language, help, version});
        parser.setApplicationDescription(
            CommandLine::tr("Upgrades the firmware of Vantrel devices in their DFU bootloader, in a window.\n"
                            "On a service bench without a display, use vantrel-upgrade-cli."));
        if (QCoreApplication::applicationVersion().isEmpty())
            QCoreApplication::setApplicationVersion(QStringLiteral(VANTREL_VERSION));
    }
};

} // namespace

WindowOptions parse_arguments(QCoreApplication* app)
{
    WindowOptions chosen;
    QCommandLineParser parser;
    const WindowCommandLine options;
    options.add_to(parser);
    parser.process(*app);
    // -h/--help prints the options, -v/--version the program's name and version; both end
    // the process with success.
    if (parser.isSet(options.help))
        parser.showHelp(0);
    if (parser.isSet(options.version))
        parser.showVersion();

    qDebug().nospace() << "Initial value of 'simulator::use'=" << (chosen.use_simulator ? "true" : "false")
                       << ", isSet('-s')=" << (parser.isSet(options.use_simulator) ? "true" : "false")
                       << ", isSet('-S')=" << (parser.isSet(options.no_use_simulator) ? "true" : "false");

    if (parser.isSet(options.use_simulator))
        chosen.use_simulator = true;
    if (parser.isSet(options.no_use_simulator))
        chosen.use_simulator = false;
    if (parser.isSet(options.log_window))
        chosen.use_log_window = true;
    return chosen;
}

void answer_without_window(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // A language the tool does not speak is a usage error, as for the command line; it is
    // said in the user's own language, the one the tool would have spoken.
    const QString requested = Language::requested_in(arguments);
    if (!requested.isEmpty() && !Language::speaks(Language::choose(requested, {}))) {
        QCoreApplication app(argc, argv);
        Language::install(&app, Language::choose(QString(), QLocale::system().uiLanguages()));
        std::fprintf(stderr, "vantrel-upgrade-tool: %s\n",
                     qPrintable(CommandLine::tr("--language takes de, en, es or fr, not '%1'").arg(requested)));
        std::exit(EXIT_FAILURE);
    }
    QCommandLineParser parser;
    WindowCommandLine().add_to(parser);
    if (parser.parse(arguments) && !parser.isSet(QStringLiteral("help")) && !parser.isSet(QStringLiteral("version")))
        return;
    // The parser prints the answer (or what is wrong) in the user's language and ends the
    // process, as it does for the window.
    QCoreApplication app(argc, argv);
    Language::install(&app, Language::choose(Language::requested_in(arguments), QLocale::system().uiLanguages()));
    parse_arguments(&app);
}
