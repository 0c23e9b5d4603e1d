// The window's start-up sequence, in its fixed order, and its shutdown sequence.
#include "app/window_app.h"

#include "app/connections.h"
#include "app/log_header.h"
#include "app/program_end.h"
#include "app/startup_stages.h"
#include "device/fw_info.h"
#include "files/support_misc.h"
#include "files/termination_signals.h"
#include "gui/fonts.h"
#include "gui/log_window.h"
#include "gui/log_window_dialog.h"
#include "gui/main_window.h"
#include "present/presenter.h"
#include "present/words.h"
#include "sm/sm_a.h"
#include "sm/sm_b.h"

#include <QApplication>
#include <QDebug>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>
#include <QThread>

#include <cstdio>

namespace {

// Pauses of the worker's polling loop: before a rescan, and between polls of a known device.
constexpr int rescan_delay_ms = 500;
constexpr int poll_interval_ms = 1000;
// Shutdown pauses at most this long for the worker to end before deleting it and the flow
// machine; deleting the worker then still waits for a running download.
constexpr unsigned long shutdown_pause_ms = 2000;

QString program_name()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

// Why the tool cannot work, in one sentence for the status line and the log.
Sentence cannot_work_words(StartProblem const& problem)
{
    switch (problem.failure) {
    case StartFailure::none: break;
    case StartFailure::already_running: return Words::already_running(problem.other_instance);
    case StartFailure::lock_untrusted: return Words::untrusted_lock(problem.lock_path, problem.lock_doubt);
    case StartFailure::no_working_directory:
        return Words::cannot_create_working_directory(problem.temp_dir, problem.error);
    case StartFailure::cannot_unpack: return Words::cannot_unpack(problem.working_dir);
    case StartFailure::simulator_does_not_run: return Words::simulator_does_not_run();
    case StartFailure::dfu_util_does_not_run: return Words::dfu_util_does_not_run();
    case StartFailure::noexec_working_directory: return Words::noexec_working_directory(program_name());
    case StartFailure::carried_image_invalid: return Words::carried_image_invalid();
    }
    return Sentence{};
}

EngineOptions engine_options()
{
    EngineOptions options;
    options.arguments = QCoreApplication::arguments();
    options.ui_languages = QLocale::system().uiLanguages();
    return options;
}

} // namespace

WindowApp::WindowApp(QApplication& app) : app_(app), engine_(engine_options()) {}

WindowApp::~WindowApp()
{
    // The worker waits for a running write before it goes; the flow listens to it.
    worker_.reset();
    flow_.reset();
}

MainWindow* WindowApp::main_window() const
{
    return main_window_.data();
}

Presenter* WindowApp::presenter() const
{
    return presenter_.data();
}

void WindowApp::GUI_init()
{
    startup_stage("application");
    // The language first: the command line's own texts (--help) speak it too.
    engine_.speak_users_language();
    QGuiApplication::setApplicationDisplayName(Words::window_title());
    // Desktops match the window to its menu entry and icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.vantrel.UpgradeTool"));
    options_ = parse_arguments(&app_);
    engine_.use_simulator(options_.use_simulator);
    if (!engine_.language_installed())
        qWarning().noquote()
            << QStringLiteral("No translation for the language \"%1\"; speaking English").arg(engine_.language());
    qInfo().noquote() << "Language:" << (engine_.language_installed() ? engine_.language() : QStringLiteral("en"));
    startup_stage("language");
    support::setup_fonts();
    startup_stage("fonts");
    // The log window lives until the process ends: the message handler writes through it
    // to the last line.
    log_window_ = new LogWindow(nullptr);
    logWindow = log_window_;
    if (options_.use_log_window)
        qInstallMessageHandler(logWindowMessageHandler);

    if (engine_.simulated())
        qInfo() << "Will use simulator (i.e. option 'use_simulator).";
    else
        qInfo() << "Will use real device (i.e. no option 'use_simulator'.)";

    qInfo() << "Compiled for platform (OS):" << support_misc::compiled_for_platform() << "with 'DEBUG'"
            << (support_misc::compiled_w_DEBUG ? "defined" : "not defined");

    StartProblem problem = engine_.claim();
    startup_stage("log window and lock");
    if (problem.failure == StartFailure::already_running)
        std::fprintf(stderr, "%s\n", qPrintable(Words::stderr_already_running(problem.other_instance)));

    if (!problem)
        problem = engine_.prepare();
    if (problem.failure == StartFailure::no_working_directory)
        std::fprintf(stderr, "vantrel-upgrade-tool: cannot create its working directory in %s: %s\n",
                     qPrintable(problem.temp_dir), qPrintable(problem.error));
    const Sentence cannot_work = cannot_work_words(problem);
    if (problem) {
        // The window stays up to say why; no device is polled with a dfu-util that
        // cannot run, and the exit status reports the failure.
        qWarning().noquote() << cannot_work.english;
        startup_failure_status_ = 1;
    }

    Device::FW_Info const& desired = engine_.carried();
    settings_.gui = Settings::make_GUI(QStringLiteral(":resources/settings_GUI.json"));
    settings_.desired_ID = desired.product.type;
    settings_.desired_revision = desired.revision;

    LogHeaderFacts facts = this_run_facts(desired.product.product_name_full(), desired.revision, engine_.simulated());
    facts.language = engine_.language_installed() ? engine_.language() : QStringLiteral("en");
    log_window_->dialog->header_source = [facts] { return log_header_text(facts, QDateTime::currentDateTime()); };
    if (!options_.use_log_window)
        log_window_->dialog->set_empty_log_text(
            Words::log_hint((QStringList{program_name()} + QCoreApplication::arguments().mid(1)).join(QLatin1Char(' '))));

    startup_stage("firmware and layout read");
    main_window_ = MainWindow_factory(&settings_, nullptr, engine_.simulated());
    stamp_first_paint(main_window_);
    // The title is the application's display name, so the platform adds nothing to it.
    main_window_->setWindowTitle(Words::window_title());
    main_window_->setWindowIcon(QIcon(QStringLiteral(":resources/com.vantrel.UpgradeTool.png")));
    presenter_ = make_presenter(main_window_, settings_, engine_.return_wait_limit_ms());
    startup_stage("window made");

    if (!problem) {
        worker_ = std::make_unique<SM_A>(engine_.link(), engine_.image(), nullptr);
        worker_->rescan_delay_ms = rescan_delay_ms;
        worker_->poll_interval_ms = poll_interval_ms;
        worker_->set_download_silence_limit_ms(engine_.silence_limit_ms());
        worker_->return_wait_limit_ms = engine_.return_wait_limit_ms();
        worker_->enable_debug_output();
        SM_A* worker = worker_.get();
        if (engine_.watch_hotplug([worker] { worker->hotplug_event(); }, [worker] { worker->hotplug_events_ended(); }))
            worker->use_hotplug_events();
        flow_ = std::make_unique<SM_B>(worker, engine_.identity());
        flow_->enable_debug_output();
    }
    startup_stage("engine made");

    program_end_ = add_connections({&app_, main_window_, log_window_, presenter_, worker_.get(), flow_.get()});
    QPointer<ProgramEnd> end = program_end_;
    auto on_signal = [end](int signal_number) {
        if (end)
            end->termination_signal(signal_number);
        else
            QCoreApplication::quit();
    };

    if (problem) {
        presenter_->cannot_work(cannot_work.shown);
        main_window_->show();
        install_termination_signal_handlers(on_signal);
        return;
    }
    start_machines();
    main_window_->show();
    install_termination_signal_handlers(on_signal);
}

void WindowApp::start_machines()
{
    SM_A* worker = worker_.get();
    QObject::connect(
        flow_.get(), &QStateMachine::started, flow_.get(),
        [worker] {
            qInfo() << "Starting sm_A";
            worker->start(QThread::InheritPriority);
        },
        Qt::DirectConnection);
    flow_->start();
}

int WindowApp::GUI_cleanup(int exec_result)
{
    qInfo() << "app.exec() returns: " << exec_result;
    if (flow_)
        flow_->stop();
    if (worker_)
        worker_->do_stop();
    qInfo() << "Waiting 2 s before deleting objects";
    if (worker_)
        worker_->wait(shutdown_pause_ms);
    worker_.reset();
    flow_.reset();
    engine_.release_lock();
    if (startup_failure_status_ != 0)
        return startup_failure_status_;
    // The loop's own result may be overwritten by a late quit (the last window closed).
    return exec_result != 0 ? exec_result : (program_end_ ? program_end_->exit_status() : 0);
}
