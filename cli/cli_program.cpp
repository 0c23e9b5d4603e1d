// vantrel-upgrade-cli from start to end: options, the carried files, the device link, the command in a thread of its own.
#include "cli/cli_program.h"

#include "cli/cli_commands.h"
#include "cli/cli_options.h"
#include "cli/cli_output.h"
#include "cli/cli_text.h"
#include "device/fw_info.h"
#include "dfu/dfu_util.h"
#include "dfu/dfu_util_link.h"
#include "dfu/operations.h"
#include "dfu/writing_child.h"
#include "files/files.h"
#include "files/instance_lock.h"
#include "files/support_misc.h"
#include "files/termination_signals.h"
#include "hotplug/usb_hotplug_monitor.h"
#include "present/language.h"
#include "present/words.h"
#include "simulator/simulator.h"
#include "version.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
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

QtMessageHandler default_handler = nullptr;

// Without --verbose the engine's log stays out of the human lines: only its warnings show.
void quiet_message_handler(QtMsgType type, QMessageLogContext const& context, QString const& message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    default_handler(type, context, message);
}

// One tool per user works the devices: the window or the command line, whichever came
// first; empty when this one may, else why not, in the user's words. A lock that cannot
// be trusted stops the tool, as it stops the window, and is told in the window's words.
QString take_instance_lock(std::unique_ptr<InstanceLock>* lock)
{
    *lock = std::make_unique<InstanceLock>(InstanceLock::default_path());
    switch ((*lock)->try_take()) {
    case InstanceLock::Outcome::taken: break;
    case InstanceLock::Outcome::held_elsewhere: {
        const qint64 holder = (*lock)->holder();
        qWarning().noquote() << "The tool is already running as"
                             << (holder != 0 ? QStringLiteral("process %1").arg(holder)
                                             : QStringLiteral("another process"))
                             << "(lock" << (*lock)->path() + QLatin1Char(')') << "- this one does not look for devices";
        if (holder == 0)
            return Cli::tr("the upgrade tool is already running in another process (its window or its command "
                           "line); only one may work the devices at a time");
        return Cli::tr("the upgrade tool is already running (process %1, its window or its command line); only one "
                       "may work the devices at a time")
            .arg(holder);
    }
    case InstanceLock::Outcome::cannot_judge:
        qWarning().noquote() << "Cannot trust the single-instance lock:" << (*lock)->error()
                             << "- this one does not look for devices";
        return Words::untrusted_lock_reason((*lock)->path(), (*lock)->doubt()).shown;
    }
    return QString();
}

// The single-instance lock taken, the carried files unpacked and the device link working;
// why not, in the user's words.
QString start_engine(CliOptions const& options, std::unique_ptr<InstanceLock>* lock,
                     std::unique_ptr<DFU::DfuUtilLink>* link, BenchImage* image)
{
    const QString lock_refuses = take_instance_lock(lock);
    if (!lock_refuses.isEmpty())
        return lock_refuses;
    if (!Files::external_dir.isValid())
        return Cli::tr("it cannot create its working directory in %1 (%2)")
            .arg(QDir::tempPath(), Files::external_dir.errorString());
    if (!Files::extract_resources({Files::desired_FW_dfu, Files::desired_FW_bin, Files::dfu_util, Files::libusb}, true))
        return Cli::tr("it cannot unpack its files into %1").arg(Files::external_dir.path());
    support_misc::mark_file_executable(DFU::dfu_util::full_path());
    *link = options.use_simulator ? simulator::make_link(simulator::normal)
                                  : std::make_unique<DFU::DfuUtilLink>(Files::external_dir.path());
    if (!(*link)->execution_test()) {
        if (options.use_simulator)
            return Cli::tr("the simulated dfu-util does not run");
        // A temporary folder mounted "noexec" lets the tool unpack dfu-util but not run it;
        // the user can choose another one.
        if (support_misc::on_noexec_mount(Files::external_dir.path())) {
            qInfo().noquote() << "The working directory" << Files::external_dir.path()
                              << "is on a file system mounted noexec: no program may run from it";
            return Cli::tr("its temporary folder %1 does not allow running programs (noexec); start it with "
                           "TMPDIR set to a folder that does, e.g. TMPDIR=$HOME/.cache vantrel-upgrade-cli")
                .arg(QDir::tempPath());
        }
        return Cli::tr("the dfu-util it carries does not run on this computer");
    }
    const Device::FW_Info carried = DFU::desired_FW_Info();
    if (!carried.valid)
        return Cli::tr("the firmware it carries has no valid info block");
    image->image = Files::path_of(Files::desired_FW_fileName_bin);
    image->read_back = Files::path_of(Files::uploaded_FW_fileName_bin);
    image->product = carried.product.type;
    image->revision = carried.revision;
    image->service_build = service_build;
    return QString();
}

// USB devices coming and going wake the session at once, where the system tells about them.
void watch_usb_hotplug(WorkerControl& control)
{
    auto* monitor = new UsbHotplugMonitor(QCoreApplication::instance());
    if (!monitor->start()) {
        delete monitor;
        return;
    }
    QObject::connect(monitor, &UsbHotplugMonitor::usb_devices_changed, monitor, [&control] { control.hotplug_event(); });
    QObject::connect(monitor, &UsbHotplugMonitor::ended, monitor, [&control] { control.hotplug_events_ended(); });
    control.use_hotplug_events();
}

} // namespace

int run_upgrade_cli(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vantrel-upgrade-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VANTREL_VERSION));
    // The person's language for every human line and --help; JSON and the log stay English.
    // An unknown --language is a usage error, said in English.
    Language::install(&app, Language::choose(Language::requested_in(QCoreApplication::arguments()),
                                             QLocale::system().uiLanguages()));
    say_termination_signal_lines_translated();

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
    std::unique_ptr<InstanceLock> lock;
    std::unique_ptr<DFU::DfuUtilLink> link;
    BenchImage image;
    const QString cannot_work = start_engine(options, &lock, &link, &image);
    if (!cannot_work.isEmpty()) {
        output.say(Cli::tr("vantrel-upgrade-cli cannot work: %1.").arg(cannot_work));
        return ExitStatus::cannot_work;
    }
    QFile report(options.report_file);
    if (!options.report_file.isEmpty() && !report.open(QIODevice::WriteOnly | QIODevice::Append)) {
        output.say(Cli::tr("vantrel-upgrade-cli cannot work: it cannot write the report %1 (%2).")
                       .arg(options.report_file, report.errorString()));
        return ExitStatus::cannot_work;
    }

    WorkerControl control;
    const int silence_limit_ms = DFU::download_silence_limit_from_environment();
    control.set_download_silence_limit_ms(silence_limit_ms);
    if (silence_limit_ms != DFU::download_silence_limit_ms)
        qInfo().noquote() << QStringLiteral("A download that prints nothing for %1 ms is ended (%2)")
                                 .arg(silence_limit_ms)
                                 .arg(QLatin1String(DFU::download_silence_limit_variable));
    BenchSession session(*link, control, image, output);
    if (!options.use_simulator)
        watch_usb_hotplug(control);
    bool told = false;
    bool forced = false;
    InsistentInterrupts interrupts;
    install_termination_signal_handlers([&](int signal_number) {
        // A write under way is finished: only reads are ended. SIGHUP (the terminal or
        // the ssh session closed) is one more request to stop, like SIGTERM.
        const bool writing = control.request_stop();
        link->cancel_reads();
        const bool first = !told;
        told = true;
        if (first)
            output.say(writing ? Cli::tr("Interrupted: the write under way is finished first; do not disconnect "
                                         "the device.")
                               : Cli::tr("Interrupted."));
        if (!writing || signal_number != SIGINT || forced)
            return;
        // Ctrl-C at the terminal, again and again: the third within 5 s ends the write.
        if (!interrupts.note(QDeadlineTimer::current().deadline())) {
            if (!first)
                output.say(Cli::tr("The write is still under way. A third Ctrl-C within 5 s ends it now; the device "
                                   "will then not start normally until an upgrade succeeds."));
            return;
        }
        if (control.force_end_download()) {
            forced = true;
            qInfo() << "Ending the firmware download by force";
            output.say(Cli::tr("vantrel-upgrade-cli: third interrupt within 5 s: ending the firmware download now; "
                               "the device will not start normally until an upgrade succeeds."));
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
