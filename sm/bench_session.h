// BenchSession: devices named by serial, as a service bench works them: listed and judged, upgraded or verified, watched for.
#pragma once

#include "device/product.h"
#include "dfu/device_link.h"
#include "sm/device_verdict.h"
#include "sm/worker_control.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

// The carried image and where its read-back goes.
struct BenchImage {
    QString image;
    QString read_back;
    Device::Type product = Device::Invalid;
    QString revision;
    bool service_build = false;
};

// One device as a scan and its read showed it.
struct BenchDevice {
    // Empty for a device that dfu-util saw but could not open: it does not list those.
    QString serial;
    // The catalogue's name of the product its OTP record names, another vendor's USB id;
    // empty when unknown.
    QString product;
    // The firmware revision read from it; empty when unknown.
    QString revision;
    Judgement judgement;
};

enum class BenchResult { upgraded, current, refused, unusable, write_failed, differs, not_back };

// How the work on one device ended.
struct BenchOutcome {
    BenchDevice device;
    // The revision read when the device came back after the write; empty when it was not.
    QString revision_after;
    BenchResult result = BenchResult::unusable;
    qint64 milliseconds = 0;
    // A write was started on the device.
    bool written = false;
    // A stop ended the work early; with `written` false nothing was done to the device
    // and `result` says nothing.
    bool interrupted = false;
    // dfu-util's exit code of a write that failed.
    int write_exit_code = 0;
    // The write was ended by the program: it fell silent, or (`write_forced`) the user
    // insisted on ending it.
    bool write_ended = false;
    bool write_forced = false;
    // How the read-back ended, when there was one.
    DFU::Verification verification = DFU::Verification::read_failed;
};

// The words of the command line's JSON for a result: "upgraded", "write-failed".
QString result_name(BenchResult result);

// Told what the session does, as it does it; called in the session's thread.
class BenchObserver {
public:
    enum class Phase { writing, waiting, verifying };

    virtual ~BenchObserver() = default;
    // The work on `serial` enters `phase`; while waiting, `wait_ms` is how long the device
    // is waited for at most.
    virtual void entered(QString const& serial, Phase phase, int wait_ms) = 0;
    // How far the transfer of the current phase has come, 0 to 100.
    virtual void progress(QString const& serial, Phase phase, int percent) = 0;
};

// Works in the calling thread until a stop requested through `control`: listings and
// reads are then cancelled, a write that has begun is finished and nothing starts after
// it. Every device operation names its device by serial.
class BenchSession {
public:
    static constexpr int default_scan_pause_ms = 500;

    BenchSession(DFU::DeviceLink& link, WorkerControl& control, BenchImage image, BenchObserver& observer);

    // Everything connected, each of our devices read and judged; false in `listed` when the
    // listing itself failed.
    QList<BenchDevice> list(bool* listed = nullptr);
    // Reads and judges the device listed with `serial`.
    BenchDevice read(QString const& serial);
    // Writes the image to a device offered the upgrade, waits up to `return_timeout_ms` for
    // it to come back, and reads it back; a device with the carried revision is only
    // verified; refused and unusable ones are left alone.
    BenchOutcome upgrade(BenchDevice const& device, int return_timeout_ms);
    // Reads back and compares without writing; refused and unusable devices are left alone.
    BenchOutcome verify(BenchDevice const& device);
    // Waits until a listing shows `serial` (any of our devices when empty); false when none
    // came within `timeout_ms` or a stop came.
    bool wait_for_device(QString const& serial, int timeout_ms);
    // Until a stop: every device plugged in is worked as by upgrade(), once per plug; a
    // device that stays connected is not worked again until it has gone.
    void watch(int return_timeout_ms, std::function<void(BenchOutcome const&)> const& on_outcome);

    // Between two scans while waiting for a device (longer while hotplug events are relied
    // on), and before the first look for a device that was just written.
    int scan_pause_ms = default_scan_pause_ms;

private:
    DFU::ScanResult scan();
    // The distinct serials of our devices in a listing, in listing order.
    static QStringList serials_of(DFU::ScanResult const& scan);
    BenchOutcome finished(BenchOutcome outcome, qint64 started_ms) const;
    BenchOutcome read_back(BenchOutcome outcome);
    // After the write: the device is back and read, or it did not come in time.
    bool wait_for_return(QString const& serial, int timeout_ms, DFU::DeviceInfo* info);

    DFU::DeviceLink& link_;
    WorkerControl& control_;
    BenchImage image_;
    BenchObserver& observer_;
};
