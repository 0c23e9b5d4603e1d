// Engine: the language, the instance lock, the carried firmware, the working directory, the link and its test run, hotplug.
#include "sm/engine.h"

#include "dfu/dfu_util.h"
#include "dfu/operations.h"
#include "dfu/writing_child.h"
#include "files/files.h"
#include "files/language.h"
#include "files/startup_stage.h"
#include "files/support_misc.h"
#include "files/termination_signals.h"
#include "hotplug/usb_hotplug_monitor.h"
#include "simulator/simulator.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>

Engine::Engine(EngineOptions options) : options_(std::move(options)) {}

Engine::~Engine() = default;

void Engine::speak_users_language()
{
    // Every word the front end says from now on speaks it, also what a signal during
    // start-up makes it say.
    language_ = Language::choose(Language::requested_in(options_.arguments), options_.ui_languages);
    language_installed_ = Language::install(QCoreApplication::instance(), language_);
    say_termination_signal_lines_translated();
}

StartProblem Engine::claim()
{
    StartProblem problem;

    // One tool per user: another instance may be working the devices already.
    lock_ = std::make_unique<InstanceLock>(InstanceLock::default_path());
    switch (lock_->try_take()) {
    case InstanceLock::Outcome::taken: break;
    case InstanceLock::Outcome::held_elsewhere:
        qWarning().noquote() << "The tool is already running as"
                             << (lock_->holder() != 0 ? QStringLiteral("process %1").arg(lock_->holder())
                                                      : QStringLiteral("another process"))
                             << "(lock" << lock_->path() + QLatin1Char(')') << "- this one does not look for devices";
        problem.failure = StartFailure::already_running;
        problem.other_instance = lock_->holder();
        return problem;
    case InstanceLock::Outcome::cannot_judge:
        qWarning().noquote() << "Cannot trust the single-instance lock:" << lock_->error()
                             << "- this one does not look for devices";
        problem.failure = StartFailure::lock_untrusted;
        problem.lock_path = lock_->path();
        problem.lock_doubt = lock_->doubt();
        return problem;
    }

    // Read where the program holds it: nothing needs to be unpacked for that.
    carried_ = DFU::read_carried_FW_Info(options_.carried_image);
    qInfo().noquote() << "Desired (embedded)" << carried_;
    if (!carried_.valid) {
        qWarning() << "The carried firmware has no valid info block: no device can be judged against it";
        problem.failure = StartFailure::carried_image_invalid;
        return problem;
    }

    silence_limit_ms_ = DFU::download_silence_limit_from_environment();
    if (silence_limit_ms_ != DFU::download_silence_limit_ms)
        qInfo().noquote() << QStringLiteral("A download that prints nothing for %1 ms is ended (%2)")
                                 .arg(silence_limit_ms_)
                                 .arg(QLatin1String(DFU::download_silence_limit_variable));
    bool ok = false;
    const int return_limit_ms = qEnvironmentVariableIntValue(written_device_return_limit_variable, &ok);
    if (ok && return_limit_ms > 0) {
        return_wait_limit_ms_ = return_limit_ms;
        qInfo().noquote() << QStringLiteral("A written device is waited for %1 ms (%2)")
                                 .arg(return_wait_limit_ms_)
                                 .arg(QLatin1String(written_device_return_limit_variable));
    }
    return problem;
}

StartProblem Engine::prepare()
{
    StartProblem problem;
    problem.temp_dir = QDir::tempPath();
    working_dir_ = std::make_unique<Files::WorkingDirectory>();
    if (!working_dir_->isValid()) {
        qInfo() << "Failed to create temporary directory:" << working_dir_->errorString();
        problem.failure = StartFailure::no_working_directory;
        problem.error = working_dir_->errorString();
        return problem;
    }
    const QString dir = working_dir_->path();
    problem.working_dir = dir;
    if (!Files::extract_resources(*working_dir_, Files::carried_files(), true)) {
        problem.failure = StartFailure::cannot_unpack;
        return problem;
    }
    support_misc::mark_file_executable(DFU::dfu_util::full_path(dir));
    startup_stage("unpacked");

    // Every device operation of this run goes through this link: the simulator script, or
    // the dfu-util extracted into the working directory.
    link_ = options_.use_simulator ? simulator::make_link(simulator::normal, dir)
                                   : std::make_unique<DFU::DfuUtilLink>(dir, dir);
    const bool runs = link_->execution_test();
    startup_stage("test run");
    if (runs)
        return problem;
    if (options_.use_simulator) {
        problem.failure = StartFailure::simulator_does_not_run;
    } else if (support_misc::on_noexec_mount(dir)) {
        // A temporary folder mounted "noexec" lets the tool unpack dfu-util but not run it;
        // the user can choose another one.
        qInfo().noquote() << "The working directory" << dir
                          << "is on a file system mounted noexec: no program may run from it";
        problem.failure = StartFailure::noexec_working_directory;
    } else {
        problem.failure = StartFailure::dfu_util_does_not_run;
    }
    return problem;
}

bool Engine::watch_hotplug(std::function<void()> on_change, std::function<void()> on_end)
{
    // The simulated device sends no events: it is polled.
    if (options_.use_simulator)
        return false;
    auto monitor = std::make_unique<UsbHotplugMonitor>();
    if (!monitor->start())
        return false;
    QObject::connect(monitor.get(), &UsbHotplugMonitor::usb_devices_changed, monitor.get(), std::move(on_change));
    QObject::connect(monitor.get(), &UsbHotplugMonitor::ended, monitor.get(), std::move(on_end));
    hotplug_ = std::move(monitor);
    return true;
}

CarriedIdentity Engine::identity() const
{
    return {carried_.product.type, carried_.revision, options_.service_build};
}

UpgradeImage Engine::image() const
{
    UpgradeImage image;
    if (working_dir_) {
        image.image = working_dir_->path_of(Files::desired_FW_fileName_bin);
        image.read_back = working_dir_->path_of(Files::uploaded_FW_fileName_bin);
    }
    image.identity = identity();
    return image;
}

QString Engine::working_dir() const
{
    return working_dir_ ? working_dir_->path() : QString();
}
