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
#include "files/files.h"
#include "files/support_misc.h"
#include "files/termination_signals.h"
#include "hotplug/usb_hotplug_monitor.h"
#include "simulator/simulator.h"
#include "version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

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

// The carried files unpacked and the device link working; why not, in the user's words.
QString start_engine(CliOptions const& options, std::unique_ptr<DFU::DfuUtilLink>* link, BenchImage* image)
{
    if (!Files::external_dir.isValid())
        return Cli::tr("it cannot create its working directory in %1 (%2)")
            .arg(QDir::tempPath(), Files::external_dir.errorString());
    if (!Files::extract_resources({Files::desired_FW_dfu, Files::desired_FW_bin, Files::dfu_util, Files::libusb}, true))
        return Cli::tr("it cannot unpack its files into %1").arg(Files::external_dir.path());
    support_misc::mark_file_executable(DFU::dfu_util::full_path());
    *link = options.use_simulator ? simulator::make_link(simulator::normal)
                                  : std::make_unique<DFU::DfuUtilLink>(Files::external_dir.path());
    if (!(*link)->execution_test())
        return options.use_simulator ? Cli::tr("the simulated dfu-util does not run")
                                     : Cli::tr("the dfu-util it carries does not run on this computer");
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
    std::unique_ptr<DFU::DfuUtilLink> link;
    BenchImage image;
    const QString cannot_work = start_engine(options, &link, &image);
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
    BenchSession session(*link, control, image, output);
    if (!options.use_simulator)
        watch_usb_hotplug(control);
    bool told = false;
    install_termination_signal_handlers([&](int) {
        // A write under way is finished: only reads are ended.
        const bool writing = control.request_stop();
        link->cancel_reads();
        if (!told)
            output.say(writing ? Cli::tr("Interrupted: the write under way is finished first; do not disconnect "
                                         "the device.")
                               : Cli::tr("Interrupted."));
        told = true;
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
