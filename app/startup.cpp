// The start-up sequence, in its fixed order, and the shutdown sequence.
#include "app/startup.h"

#include "app/app_objects.h"
#include "app/command_line.h"
#include "app/connections.h"
#include "app/log_header.h"
#include "app/program_end.h"
#include "app/startup_stages.h"
#include "device/fw_info.h"
#include "dfu/dfu_util.h"
#include "dfu/dfu_util_link.h"
#include "dfu/operations.h"
#include "dfu/writing_child.h"
#include "files/files.h"
#include "files/instance_lock.h"
#include "files/support_misc.h"
#include "files/termination_signals.h"
#include "gui/fonts.h"
#include "gui/log_window.h"
#include "gui/log_window_dialog.h"
#include "gui/main_window.h"
#include "gui/settings.h"
#include "hotplug/usb_hotplug_monitor.h"
#include "present/language.h"
#include "present/presenter.h"
#include "present/words.h"
#include "simulator/simulator.h"
#include "sm/sm_a.h"
#include "sm/sm_b.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>
#include <QThread>

#include <cstdio>
#include <memory>

QPointer<MainWindow> mainWindow;
QPointer<Presenter> presenter;
SM_A* sm_A = nullptr;
SM_B* sm_B = nullptr;
Settings::Settings settings;

int startup_failure_status = 0;

namespace {

// Held from start-up to the end of shutdown: a second instance finds it taken.
std::unique_ptr<InstanceLock> instance_lock;
// Ends the program on request; lives as long as the main window.
QPointer<ProgramEnd> program_end;

// Pauses of the worker's polling loop: before a rescan, and between polls of a known device.
constexpr int rescan_delay_ms = 500;
constexpr int poll_interval_ms = 1000;
// Shutdown pauses at most this long for the worker to end before deleting it and the flow
// machine; deleting the worker then still waits for a running download.
constexpr unsigned long shutdown_pause_ms = 2000;

// In real-device mode, USB devices coming and going wake the worker for a scan where the
// system tells about them; elsewhere the worker keeps its fixed pauses. The monitor lives
// as long as the program, on the GUI thread, and hands each event straight to the worker.
void watch_usb_hotplug()
{
    auto* monitor = new UsbHotplugMonitor(qApp);
    if (!monitor->start()) {
        delete monitor;
        return;
    }
    QObject::connect(monitor, &UsbHotplugMonitor::usb_devices_changed, monitor, [] {
        if (sm_A)
            sm_A->hotplug_event();
    });
    QObject::connect(monitor, &UsbHotplugMonitor::ended, monitor, [] {
        if (sm_A)
            sm_A->hotplug_events_ended();
    });
    sm_A->use_hotplug_events();
}

// Why the carried (or simulated) dfu-util did not pass its execution test, with what to do.
Sentence execution_failure_text()
{
    if (simulator::use)
        return Words::simulator_does_not_run();
    // A temporary folder mounted "noexec" lets the tool unpack dfu-util but not run it;
    // the user can choose another one.
    if (support_misc::on_noexec_mount(Files::external_dir.path())) {
        qInfo().noquote() << "The working directory" << Files::external_dir.path()
                          << "is on a file system mounted noexec: no program may run from it";
        return Words::noexec_working_directory(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    }
    return Words::dfu_util_does_not_run();
}

} // namespace

bool have_service_build()
{
    return false;
}

void GUI_init()
{
    startup_stage("application");
    // The language first: the command line's own texts (--help) speak it too.
    const QString language = Language::choose(Language::requested_in(QCoreApplication::arguments()),
                                              QLocale::system().uiLanguages());
    const bool language_installed = Language::install(QCoreApplication::instance(), language);
    say_termination_signal_lines_translated();
    QGuiApplication::setApplicationDisplayName(Words::window_title());
    // Desktops match the window to its menu entry and icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.vantrel.UpgradeTool"));
    parse_arguments(QCoreApplication::instance());
    if (!language_installed)
        qWarning().noquote() << QStringLiteral("No translation for the language \"%1\"; speaking English").arg(language);
    qInfo().noquote() << "Language:" << (language_installed ? language : QStringLiteral("en"));
    startup_stage("language");
    support::setup_fonts();
    startup_stage("fonts");
    logWindow = new LogWindow(nullptr);
    if (use_log_window)
        qInstallMessageHandler(logWindowMessageHandler);

    if (simulator::use)
        qInfo() << "Will use simulator (i.e. option 'use_simulator).";
    else
        qInfo() << "Will use real device (i.e. no option 'use_simulator'.)";

    // One tool per user: another instance may be polling the device already.
    instance_lock = std::make_unique<InstanceLock>(InstanceLock::default_path());
    qint64 other_instance = 0;
    switch (instance_lock->try_take()) {
    case InstanceLock::Outcome::taken:
        break;
    case InstanceLock::Outcome::held_elsewhere:
        other_instance = instance_lock->holder();
        qWarning().noquote() << "The tool is already running as process" << other_instance
                             << "(lock" << InstanceLock::default_path() + QLatin1Char(')')
                             << "- this one does not look for devices";
        std::fprintf(stderr, "%s\n", qPrintable(Words::stderr_already_running(other_instance)));
        break;
    case InstanceLock::Outcome::unavailable:
        qWarning().noquote() << "Cannot take the single-instance lock:" << instance_lock->error()
                             << "- going on without it";
        break;
    }

    startup_stage("log window and lock");

    // Every device operation of this run goes through this link: the simulator script, or
    // the dfu-util extracted into the working directory.
    std::unique_ptr<DFU::DfuUtilLink> link = simulator::use ? simulator::make_link(simulator::normal)
                                                             : std::make_unique<DFU::DfuUtilLink>(Files::external_dir.path());

    qInfo() << "Compiled for platform (OS):" << support_misc::compiled_for_platform() << "with 'DEBUG'"
            << (support_misc::compiled_w_DEBUG ? "defined" : "not defined");

    // Why the tool cannot work, in one sentence for the status line; empty when it can.
    Sentence cannot_work;
    const bool extracted = Files::extract_resources(
        {Files::desired_FW_dfu, Files::desired_FW_bin, Files::dfu_util, Files::libusb}, true);
    startup_stage("unpacked");
    if (other_instance != 0) {
        cannot_work = Words::already_running(other_instance);
    } else if (!Files::external_dir.isValid()) {
        std::fprintf(stderr, "vantrel-upgrade-tool: cannot create its working directory in %s: %s\n",
                     qPrintable(QDir::tempPath()), qPrintable(Files::external_dir.errorString()));
        cannot_work = Words::cannot_create_working_directory(QDir::tempPath(), Files::external_dir.errorString());
    } else if (!extracted) {
        cannot_work = Words::cannot_unpack(Files::external_dir.path());
    } else {
        support_misc::mark_file_executable(DFU::dfu_util::full_path());
        if (!link->execution_test())
            cannot_work = execution_failure_text();
        startup_stage("test run");
    }
    if (!cannot_work.english.isEmpty()) {
        // The window stays up to say why; no device is polled with a dfu-util that
        // cannot run, and the exit status reports the failure.
        qWarning().noquote() << cannot_work.english;
        startup_failure_status = 1;
    }

    const Device::FW_Info desired = DFU::desired_FW_Info();
    qInfo().noquote() << "Desired (embedded)" << desired;

    settings.gui = Settings::make_GUI(QStringLiteral(":resources/settings_GUI.json"));
    settings.desired_ID = desired.product.type;
    settings.desired_revision = desired.revision;

    LogHeaderFacts facts = this_run_facts(desired.product.product_name_full(), desired.revision, simulator::use);
    facts.language = language_installed ? language : QStringLiteral("en");
    logWindow->dialog->header_source = [facts] { return log_header_text(facts, QDateTime::currentDateTime()); };
    if (!use_log_window)
        logWindow->dialog->set_empty_log_text(
            Words::log_hint((QStringList{QFileInfo(QCoreApplication::applicationFilePath()).fileName()}
                             + QCoreApplication::arguments().mid(1))
                                .join(QLatin1Char(' '))));

    startup_stage("firmware and layout read");
    mainWindow = MainWindow_factory(&settings, nullptr, simulator::use);
    stamp_first_paint(mainWindow);
    // The title is the application's display name, so the platform adds nothing to it.
    mainWindow->setWindowTitle(Words::window_title());
    mainWindow->setWindowIcon(QIcon(QStringLiteral(":resources/com.vantrel.UpgradeTool.png")));
    presenter = make_presenter(mainWindow);
    startup_stage("window made");

    sm_A = new SM_A(std::move(link), Files::path_of(Files::desired_FW_fileName_dfu),
                    Files::path_of(Files::desired_FW_fileName_bin), Files::path_of(Files::uploaded_FW_fileName_bin),
                    nullptr);
    sm_A->rescan_delay_ms = rescan_delay_ms;
    sm_A->poll_interval_ms = poll_interval_ms;
    sm_A->set_service_build(have_service_build());
    const int silence_limit_ms = DFU::download_silence_limit_from_environment();
    sm_A->set_download_silence_limit_ms(silence_limit_ms);
    if (silence_limit_ms != DFU::download_silence_limit_ms)
        qInfo().noquote() << QStringLiteral("A download that prints nothing for %1 ms is ended (%2)")
                                 .arg(silence_limit_ms)
                                 .arg(QLatin1String(DFU::download_silence_limit_variable));
    sm_A->enable_debug_output();
    if (!simulator::use && startup_failure_status == 0)
        watch_usb_hotplug();

    sm_B = new SM_B(sm_A, settings.desired_ID, settings.desired_revision, have_service_build());
    sm_B->enable_debug_output();

    startup_stage("engine made");
    program_end = add_connections(qApp);
    auto on_signal = [](int signal_number) {
        if (program_end)
            program_end->termination_signal(signal_number);
        else
            QCoreApplication::quit();
    };

    if (startup_failure_status != 0) {
        presenter->cannot_work(cannot_work.shown);
        mainWindow->show();
        install_termination_signal_handlers(on_signal);
        return;
    }

    QObject::connect(
        sm_B, &QStateMachine::started, sm_B,
        [] {
            qInfo() << "Starting sm_A";
            sm_A->start(QThread::InheritPriority);
        },
        Qt::DirectConnection);
    sm_B->start();
    mainWindow->show();

    install_termination_signal_handlers(on_signal);
}

int GUI_cleanup(int exec_result)
{
    qInfo() << "app.exec() returns: " << exec_result;
    if (sm_B)
        sm_B->stop();
    if (sm_A)
        sm_A->do_stop();
    qInfo() << "Waiting 2 s before deleting objects";
    if (sm_A)
        sm_A->wait(shutdown_pause_ms);
    delete sm_A;
    sm_A = nullptr;
    delete sm_B;
    sm_B = nullptr;
    instance_lock.reset();
    if (startup_failure_status != 0)
        return startup_failure_status;
    // The loop's own result may be overwritten by a late quit (the last window closed).
    return exec_result != 0 ? exec_result : (program_end ? program_end->exit_status() : 0);
}
