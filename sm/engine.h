// Engine: the one start-up both front ends share, and what one run of the tool then works with.
#pragma once

#include "device/fw_info.h"
#include "dfu/dfu_util_link.h"
#include "files/instance_lock.h"
#include "files/working_directory.h"
#include "sm/upgrade_session.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class UsbHotplugMonitor;

// How long the window waits for a written device to come back and be read back before it
// tells it as not verified and serves other devices again (the command line's --timeout).
constexpr int written_device_return_limit_ms = 60000;
// Names another limit in milliseconds, for tests; read once at start-up.
constexpr char written_device_return_limit_variable[] = "VANTREL_RETURN_WAIT_LIMIT_MS";

// Why the tool cannot work; each front end puts it in its own words.
enum class StartFailure {
    none,
    // Another instance, window or command line, works the devices for this user.
    already_running,
    // The single-instance lock cannot be trusted (see InstanceLock::Doubt): another tool
    // could work the devices unseen, so this one does not.
    lock_untrusted,
    // The working directory could not be made in the temporary folder.
    no_working_directory,
    // The carried files could not be unpacked into it.
    cannot_unpack,
    // The simulated dfu-util did not answer its test run.
    simulator_does_not_run,
    // The carried dfu-util did not answer its test run.
    dfu_util_does_not_run,
    // ... because the working directory lies on a file system mounted noexec.
    noexec_working_directory,
    // The carried firmware has no valid info block: no device could be judged against it.
    carried_image_invalid,
};

struct StartProblem {
    StartFailure failure = StartFailure::none;
    // The process that holds the instance lock (already_running); 0 when its id could not
    // be read.
    qint64 other_instance = 0;
    // The lock that cannot be trusted, and why (lock_untrusted).
    QString lock_path;
    InstanceLock::Doubt lock_doubt = InstanceLock::Doubt::none;
    // The temporary folder, and why the working directory could not be made there.
    QString temp_dir;
    QString error;
    // The working directory, where there is one.
    QString working_dir;

    explicit operator bool() const { return failure != StartFailure::none; }
};

struct EngineOptions {
    bool use_simulator = false;
    // The program's arguments (for --language) and the user's interface languages.
    QStringList arguments;
    QStringList ui_languages;
    // A service build may upgrade a device with a blank OTP area.
    bool service_build = false;
    // The carried firmware as the program holds it; tests name another image.
    QString carried_image = QStringLiteral(":resources/firmware.bin");
};

// Start-up in steps, so that a window can paint before the slow part:
// - speak_users_language(), on the main thread with the application object made: the
//   user's language installed (the front end's own words, --help among them, speak it);
// - claim(), on the main thread: the single-instance lock taken, the carried firmware
//   checked, the silence limit read;
// - prepare(), on any thread, once: the working directory made, the carried files
//   unpacked, the device link made and its test run passed.
// Hotplug events are asked for on the main thread (watch_hotplug) once prepared.
// Everything it makes lives as long as the engine; the working directory goes with it.
class Engine {
public:
    explicit Engine(EngineOptions options);
    ~Engine();
    Engine(Engine const&) = delete;
    Engine& operator=(Engine const&) = delete;

    void speak_users_language();
    StartProblem claim();
    StartProblem prepare();
    // Lets another instance work the devices from now on (at the end of shutdown).
    void release_lock() { lock_.reset(); }
    // USB devices coming and going reach `on_change` (and `on_end` when no more will come),
    // where the system tells about them, in real-device mode; true when events are relied on.
    bool watch_hotplug(std::function<void()> on_change, std::function<void()> on_end);

    // The simulator choice, once the front end has read its command line (before claim()).
    void use_simulator(bool use) { options_.use_simulator = use; }
    bool simulated() const { return options_.use_simulator; }
    // The language spoken ("de"), and whether its translations are installed.
    QString language() const { return language_; }
    bool language_installed() const { return language_installed_; }
    // The carried firmware's info block, as the image inside the program holds it.
    Device::FW_Info const& carried() const { return carried_; }
    CarriedIdentity identity() const;
    // The image written and where its read-back goes; valid once prepared.
    UpgradeImage image() const;
    // A download that prints nothing for this long is ended.
    int silence_limit_ms() const { return silence_limit_ms_; }
    // How long the window waits for the written device.
    int return_wait_limit_ms() const { return return_wait_limit_ms_; }
    // The device link; valid once prepared.
    DFU::DeviceLink& link() { return *link_; }
    QString working_dir() const;

private:
    EngineOptions options_;
    QString language_;
    bool language_installed_ = false;
    std::unique_ptr<InstanceLock> lock_;
    Device::FW_Info carried_;
    int silence_limit_ms_ = 0;
    int return_wait_limit_ms_ = written_device_return_limit_ms;
    std::unique_ptr<Files::WorkingDirectory> working_dir_;
    std::unique_ptr<DFU::DfuUtilLink> link_;
    std::unique_ptr<UsbHotplugMonitor> hotplug_;
};
