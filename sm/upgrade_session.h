// UpgradeSession: the one upgrade sequence both front ends drive: identity and verdict, write, the written device's return, read-back and compare.
#pragma once

#include "dfu/device_link.h"
#include "dfu/failure.h"
#include "sm/device_verdict.h"
#include "sm/worker_control.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The carried image, where its read-back goes, and the identity devices are judged against.
struct UpgradeImage {
    QString image;
    QString read_back;
    CarriedIdentity identity;
};

// One device as a scan and its read showed it.
struct UpgradeDevice {
    // Empty for a device that dfu-util saw but could not open: it does not list those.
    QString serial;
    // Its USB port path as the listing shows it ("1-3.2"); empty when unknown.
    QString port;
    // The catalogue's name of the product its OTP record names, another vendor's USB id;
    // empty when unknown.
    QString product;
    // The firmware revision read from it; empty when unknown.
    QString revision;
    Judgement judgement;
    // What was read from one of our devices.
    DFU::DeviceInfo info;
    // Why reading it failed, and what dfu-util said then; none when it was read.
    DFU::Failure read_failure;
    QString read_output;
};

// How the work on one device ended. `gone`: it was no longer listed when its write or
// read-back was to begin, so nothing was done to it.
enum class UpgradeResult { upgraded, current, refused, unusable, gone, write_failed, differs, not_back };

struct UpgradeOutcome {
    UpgradeDevice device;
    // The revision read when the device came back after the write; empty when it was not.
    QString revision_after;
    UpgradeResult result = UpgradeResult::unusable;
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
    // Why the write failed, with what each level was doing.
    DFU::Failure write_failure;
    // How the read-back ended, when there was one.
    DFU::Verification verification = DFU::Verification::read_failed;
};

// Told what the session does, as it does it; called in the session's thread.
class UpgradeObserver {
public:
    enum class Phase { writing, waiting, verifying };

    virtual ~UpgradeObserver() = default;
    // The work on `serial` enters `phase`; while waiting, `wait_ms` is how long the device
    // is waited for at most (negative: until a stop).
    virtual void entered(QString const& serial, Phase phase, int wait_ms) = 0;
    // How far the transfer of the current phase has come, 0 to 100.
    virtual void progress(QString const& serial, Phase phase, int percent) = 0;
    // The write to `serial` has ended, having written the whole image or not.
    virtual void write_ended(QString const& serial, bool written)
    {
        Q_UNUSED(serial)
        Q_UNUSED(written)
    }
    // While the written device `serial` is waited for: the devices listed instead of it,
    // told whenever that changes (empty once none is).
    virtual void others_while_waiting(QString const& serial, QStringList const& others)
    {
        Q_UNUSED(serial)
        Q_UNUSED(others)
    }
    // The written device is back and was read; its read-back comes next.
    virtual void returned(UpgradeDevice const& device) { Q_UNUSED(device) }
    // How the work on a device of upgrade() or verify() ended.
    virtual void finished(UpgradeOutcome const& outcome) { Q_UNUSED(outcome) }
};

// Works in the calling thread until a stop requested through `control`: listings and
// reads are then cancelled, a write that has begun is finished and nothing starts after
// it. Every device operation names its device by serial. Only a read-back from the device
// that was written counts for a write: another device listed meanwhile is never read back
// in its place.
class UpgradeSession {
public:
    static constexpr int default_scan_pause_ms = 500;
    // A return timeout that waits for the written device until a stop.
    static constexpr int wait_until_stopped = -1;

    UpgradeSession(DFU::DeviceLink& link, WorkerControl& control, UpgradeImage image, UpgradeObserver& observer);

    UpgradeImage const& image() const { return image_; }

    // One listing, with the hotplug bookkeeping around it.
    DFU::ScanResult scan();
    // Everything connected, each of our devices read and judged; false in `listed` when the
    // listing itself failed.
    QList<UpgradeDevice> list(bool* listed = nullptr);
    // Reads and judges the device listed with `serial`.
    UpgradeDevice read(QString const& serial);
    // Writes the image to a device offered the upgrade, waits up to `return_timeout_ms`
    // (wait_until_stopped: until a stop) for that very device to come back, and reads it
    // back; a device with the carried revision is only verified; refused and unusable ones
    // are left alone. The device is listed again before the write: one that is gone is
    // `gone`, and so is one that is not `alone` when that is asked for.
    UpgradeOutcome upgrade(UpgradeDevice const& device, int return_timeout_ms, bool alone = false);
    // Reads back and compares without writing; refused and unusable devices are left alone.
    UpgradeOutcome verify(UpgradeDevice const& device);
    // Waits until a listing shows `serial` (any of our devices when empty); false when none
    // came within `timeout_ms` or a stop came.
    bool wait_for_device(QString const& serial, int timeout_ms);
    // Until a stop: every device plugged in is worked as by upgrade(), once per plug; a
    // device that stays connected is not worked again until it has gone.
    void watch(int return_timeout_ms, std::function<void(UpgradeOutcome const&)> const& on_outcome);

    // Between two scans while waiting for a device (longer while hotplug events are relied
    // on), and while a device written more than `fast_return_ms` ago is still awaited.
    int scan_pause_ms = default_scan_pause_ms;
    // While the device just written is expected back it is looked for sooner: a DfuSe
    // device restarts within a second or two, and every pause of the idle cadence would be
    // added to the upgrade. A listing costs a few milliseconds of CPU; after
    // `fast_return_ms` a device that is not back yet is looked for at `scan_pause_ms`.
    static constexpr int default_return_poll_ms = 100;
    static constexpr int fast_return_ms = 5000;
    int return_poll_ms = default_return_poll_ms;

private:
    // The distinct serials of our devices in a listing, in listing order.
    static QStringList serials_of(DFU::ScanResult const& scan);
    UpgradeOutcome finished(UpgradeOutcome outcome, qint64 started_ms);
    UpgradeOutcome read_back(UpgradeOutcome outcome);
    // Whether the device is listed (alone, when asked) right before it is worked.
    bool still_there(QString const& serial, bool alone);
    // After the write: the written device is back and read, or it did not come in time.
    bool wait_for_return(QString const& serial, int timeout_ms, qint64 written_ms, UpgradeDevice* back);
    // The pause before the next look for a device written at `written_ms`.
    int return_pause_ms(qint64 written_ms) const;

    DFU::DeviceLink& link_;
    WorkerControl& control_;
    UpgradeImage image_;
    UpgradeObserver& observer_;
};
