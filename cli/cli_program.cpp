// vantrel-upgrade-cli from start to end: options, the carried files, the device link, the command in a thread of its own.
#include "cli/cli_program.h"

#include "cli/cli_commands.h"
#include "cli/cli_options.h"
#include "cli/cli_output.h"
#include "cli/cli_text.h"
#include "files/termination_signals.h"
#include "present/words.h"
#include "sm/engine.h"
#include "sm/stop_requests.h"
#include "version.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QFile>
#include <QLocale>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

// The product build: a device with a blank OTP area is never written (as in the window).
constexpr bool service_build = false;

// Why the engine cannot work, in the user's words.
QString cannot_work_words(StartProblem const& problem)
{
    switch (problem.failure) {
    case StartFailure::none: break;
    case StartFailure::already_running:
        if (problem.other_instance == 0)
            return Cli::tr("the upgrade tool is already running in another process (its window or its command "
                           "line); only one may work the devices at a time");
        return Cli::tr("the upgrade tool is already running (process %1, its window or its command line); only one "
                       "may work the devices at a time")
            .arg(problem.other_instance);
    // Told in the window's words, as the window tells it.
    case StartFailure::lock_untrusted: return Words::untrusted_lock_reason(problem.lock_path, problem.lock_doubt).shown;
    case StartFailure::no_working_directory:
        return Cli::tr("it cannot create its working directory in %1 (%2)").arg(problem.temp_dir, problem.error);
    case StartFailure::cannot_unpack: return Cli::tr("it cannot unpack its files into %1").arg(problem.working_dir);
    case StartFailure::simulator_does_not_run: return Cli::tr("the simulated dfu-util does not run");
    case StartFailure::noexec_working_directory:
        return Cli::tr("its temporary folder %1 does not allow running programs (noexec); start it with "
                       "TMPDIR set to a folder that does, e.g. TMPDIR=$HOME/.cache vantrel-upgrade-cli")
            .arg(problem.temp_dir);
    case StartFailure::dfu_util_does_not_run: return Cli::tr("the dfu-util it carries does not run on this computer");
    case StartFailure::carried_image_invalid: return Cli::tr("the firmware it carries has no valid info block");
    }
    return QString();
}

QtMessageHandler default_handler = nullptr;

// Without --verbose the engine's log stays out of the human lines: only its warnings show.
void quiet_message_handler(QtMsgType type, QMessageLogContext const& context, QString const& message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    default_handler(type, context, message);
}

} // namespace

int run_upgrade_cli(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vantrel-upgrade-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VANTREL_VERSION));
    EngineOptions engine_options;
    engine_options.arguments = QCoreApplication::arguments();
    engine_options.ui_languages = QLocale::system().uiLanguages();
    engine_options.service_build = service_build;
    Engine engine(engine_options);
    // The person's language for every human line and --help; JSON and the log stay English.
    // An unknown --language is a usage error, said in English.
    engine.speak_users_language();

    const ParsedCommandLine parsed = parse_cli_arguments(QCoreApplication::arguments());
    switch (parsed.outcome) {
    case ParsedCommandLine::help:
        std::printf("%s", cli_help_text().toLocal8Bit().constData());
        return ExitStatus::verified;
    case ParsedCommandLine::version:
        std::printf("vantrel-upgrade-cli %s\n", VANTREL_VERSION);
        return ExitStatus::verified;
    case ParsedCommandLine::usage_error:
        std::fprintf(stderr, "%s\n%s\n", qPrintable(QStringLiteral("vantrel-upgrade-cli: ") + parsed.error),
                     qPrintable(Cli::tr("Run 'vantrel-upgrade-cli --help' for the commands and options.")));
        return ExitStatus::usage_error;
    case ParsedCommandLine::run: break;
    }
    CliOptions const& options = parsed.options;
    if (!options.verbose)
        default_handler = qInstallMessageHandler(quiet_message_handler);

    CliOutput output(options.json, ::isatty(STDERR_FILENO) == 1);
    engine.use_simulator(options.use_simulator);
    StartProblem problem = engine.claim();
    if (!problem)
        problem = engine.prepare();
    if (problem) {
        output.say(Cli::tr("vantrel-upgrade-cli cannot work: %1.").arg(cannot_work_words(problem)));
        return ExitStatus::cannot_work;
    }
    QFile report(options.report_file);
    if (!options.report_file.isEmpty() && !report.open(QIODevice::WriteOnly | QIODevice::Append)) {
        output.say(Cli::tr("vantrel-upgrade-cli cannot work: it cannot write the report %1 (%2).")
                       .arg(options.report_file, report.errorString()));
        return ExitStatus::cannot_work;
    }

    WorkerControl control;
    control.set_download_silence_limit_ms(engine.silence_limit_ms());
    UpgradeSession session(engine.link(), control, engine.image(), output);
    if (engine.watch_hotplug([&control] { control.hotplug_event(); }, [&control] { control.hotplug_events_ended(); }))
        control.use_hotplug_events();
    StopRequests stop_requests(control, engine.link());
    bool told = false;
    bool forced = false;
    install_termination_signal_handlers([&](int signal_number) {
        // A write under way is finished: only reads are ended. SIGHUP (the terminal or
        // the ssh session closed) is one more request to stop, like SIGTERM.
        const StopRequests::Answer answer =
            stop_requests.request(signal_number, QDeadlineTimer::current().deadline());
        const bool first = !told;
        told = true;
        switch (answer) {
        case StopRequests::Answer::stopped:
            if (first)
                output.say(Cli::tr("Interrupted."));
            break;
        case StopRequests::Answer::finishing_write:
            if (first)
                output.say(Cli::tr("Interrupted: the write under way is finished first; do not disconnect "
                                   "the device."));
            break;
        case StopRequests::Answer::still_finishing_write:
            // Ctrl-C at the terminal, again and again: the third within 5 s ends the write.
            if (signal_number == SIGINT && !forced)
                output.say(Cli::tr("The write is still under way. A third Ctrl-C within 5 s ends it now; the device "
                                   "will then not start normally until an upgrade succeeds."));
            break;
        case StopRequests::Answer::write_ended_by_force:
            forced = true;
            qInfo() << "Ending the firmware download by force";
            output.say(Cli::tr("vantrel-upgrade-cli: third interrupt within 5 s: ending the firmware download now; "
                               "the device will not start normally until an upgrade succeeds."));
            break;
        }
    });

    int status = ExitStatus::cannot_work;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        status = run_cli_command(options, session, control, output, report.isOpen() ? &report : nullptr);
    }));
    QObject::connect(worker.get(), &QThread::finished, &app, &QCoreApplication::quit);
    // A signal that came during start-up is taken now, so that it wins over any write.
    QCoreApplication::processEvents();
    worker->start();
    QCoreApplication::exec();
    worker->wait();
    return status;
}
