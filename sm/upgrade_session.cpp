// UpgradeSession: listing and judging, the upgrade of one device with the wait for that very device and its read-back, and the watch loop.
#include "sm/upgrade_session.h"

#include "dfu/serial.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QSet>

#include <algorithm>

namespace {

// Refused and unusable devices are left alone: their verdict is their outcome.
bool left_alone(UpgradeOutcome* outcome)
{
    switch (outcome->device.judgement.verdict) {
    case DeviceVerdict::refused: outcome->result = UpgradeResult::refused; return true;
    case DeviceVerdict::unusable: outcome->result = UpgradeResult::unusable; return true;
    case DeviceVerdict::upgrade:
    case DeviceVerdict::current: break;
    }
    return false;
}

qint64 now_ms()
{
    // A monotonic clock: a change of the wall clock must not look like a late event.
    return QDeadlineTimer::current().deadline();
}

// A deadline `timeout_ms` from now; wait_until_stopped (negative) never expires.
QDeadlineTimer deadline_in(int timeout_ms)
{
    return timeout_ms < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeout_ms);
}

// What is left of `deadline` for one pause: -1 (no limit) when it never expires.
qint64 remaining_ms(QDeadlineTimer const& deadline)
{
    return deadline.isForever() ? -1 : std::max<qint64>(deadline.remainingTime(), 0);
}

} // namespace

UpgradeSession::UpgradeSession(DFU::DeviceLink& link, WorkerControl& control, UpgradeImage image,
                               UpgradeObserver& observer)
    : link_(link), control_(control), image_(std::move(image)), observer_(observer)
{
}

QStringList UpgradeSession::serials_of(DFU::ScanResult const& scan)
{
    QStringList serials;
    for (DFU::DeviceItem const& device : scan.devices)
        if (!DFU::serial_in(serials, device.serial))
            serials << device.serial;
    return serials;
}

DFU::ScanResult UpgradeSession::scan()
{
    control_.scan_started();
    const DFU::ScanResult result = link_.scan();
    if (control_.scan_finished(serials_of(result), result.listing_failed, now_ms()))
        qInfo() << "A device change came without a hotplug event; polling at the fixed pauses again";
    return result;
}

QList<UpgradeDevice> UpgradeSession::list(bool* listed)
{
    const DFU::ScanResult found = scan();
    if (listed)
        *listed = !found.listing_failed;
    QList<UpgradeDevice> devices;
    for (QString const& serial : serials_of(found)) {
        if (control_.stopping())
            return devices;
        devices << read(serial);
    }
    for (DFU::OtherDevice const& other : found.others) {
        UpgradeDevice device;
        device.serial = other.serial;
        device.product = other.usb_id;
        device.judgement = {DeviceVerdict::refused, VerdictReason::other_product};
        devices << device;
    }
    // A device that dfu-util found but could not open is not listed with its serial.
    if (found.problem == DFU::DeviceProblem::no_access || found.problem == DFU::DeviceProblem::busy) {
        UpgradeDevice device;
        device.judgement = unusable_for(found.problem);
        devices << device;
    }
    return devices;
}

UpgradeDevice UpgradeSession::read(QString const& serial)
{
    UpgradeDevice device;
    device.serial = serial;
    const DFU::CommandResult result =
        link_.read_identity(DFU::DeviceItem{serial, {}}, &device.info, image_.identity.service_build);
    if (device.info.valid && Device::is_known(device.info.type))
        device.product = device.info.OTP_info.product_name();
    if (!result.ok()) {
        device.read_failure = result.failure.prefixed(QStringLiteral("reading the identity of %1").arg(serial));
        device.read_output = result.output;
        // A device that another program holds is listed, but its interface cannot be claimed;
        // a read that failed for another reason leaves it unreadable.
        DFU::DeviceProblem problem = DFU::diagnose_errors(result.errors + QLatin1Char('\n') + result.output);
        if (problem == DFU::DeviceProblem::none)
            problem = DFU::DeviceProblem::unreadable;
        device.judgement = unusable_for(problem);
        return device;
    }
    device.revision = device.info.FW_revision;
    device.judgement = judge_device(device.info, image_.identity);
    return device;
}

UpgradeOutcome UpgradeSession::finished(UpgradeOutcome outcome, qint64 started_ms)
{
    outcome.milliseconds = now_ms() - started_ms;
    observer_.finished(outcome);
    return outcome;
}

bool UpgradeSession::still_there(QString const& serial, bool alone)
{
    const DFU::ScanResult listed = scan();
    if (alone)
        return listed.error == 0 && listed.devices.size() == 1 && DFU::same_serial(listed.devices.first().serial, serial);
    return DFU::serial_in(serials_of(listed), serial);
}

UpgradeOutcome UpgradeSession::read_back(UpgradeOutcome outcome)
{
    QString const& serial = outcome.device.serial;
    if (control_.stopping()) {
        outcome.interrupted = true;
        return outcome;
    }
    observer_.entered(serial, UpgradeObserver::Phase::verifying, 0);
    outcome.verification =
        link_.read_back_and_compare(image_.image, image_.read_back, serial, [this, &serial](int percent) {
            observer_.progress(serial, UpgradeObserver::Phase::verifying, percent);
        });
    switch (outcome.verification) {
    case DFU::Verification::matches:
        outcome.result = outcome.written ? UpgradeResult::upgraded : UpgradeResult::current;
        // Verified as it was: its revision is the one it had.
        if (!outcome.written)
            outcome.revision_after = outcome.device.revision;
        break;
    case DFU::Verification::differs:
    case DFU::Verification::read_failed: outcome.result = UpgradeResult::differs; break;
    case DFU::Verification::cancelled: outcome.interrupted = true; break;
    }
    return outcome;
}

UpgradeOutcome UpgradeSession::upgrade(UpgradeDevice const& device, int return_timeout_ms, bool alone)
{
    const qint64 started_ms = now_ms();
    UpgradeOutcome outcome;
    outcome.device = device;
    if (left_alone(&outcome))
        return finished(outcome, started_ms);
    if (device.judgement.verdict == DeviceVerdict::current)
        return verify(device);

    QString const& serial = device.serial;
    // A stop that came first wins: nothing is written.
    if (control_.stopping()) {
        outcome.interrupted = true;
        return finished(outcome, started_ms);
    }
    // Listed again right before the write: a device that went since it was judged is not
    // written blindly, and a write never reaches another one in its place.
    if (!still_there(serial, alone)) {
        if (control_.stopping()) {
            outcome.interrupted = true;
            return finished(outcome, started_ms);
        }
        qInfo().noquote() << QStringLiteral("Download not started: %1 is no longer the device connected").arg(serial);
        outcome.result = UpgradeResult::gone;
        return finished(outcome, started_ms);
    }
    // A stop that came first wins: nothing is written.
    if (!control_.begin_download()) {
        outcome.interrupted = true;
        return finished(outcome, started_ms);
    }
    observer_.entered(serial, UpgradeObserver::Phase::writing, 0);
    // Only the write guard ends it: when it falls silent, or when the user insists.
    const DFU::WriteResult write = link_.download(
        image_.image, serial,
        [this, &serial](int percent) { observer_.progress(serial, UpgradeObserver::Phase::writing, percent); },
        control_.write_guard());
    control_.end_download(write.written);
    outcome.written = true;
    observer_.write_ended(serial, write.written);
    // A real bootloader often resets before it answers the leave request: dfu-util then
    // fails after saying that the whole image was written, and only the read-back can tell.
    if (!write.written) {
        outcome.result = UpgradeResult::write_failed;
        outcome.write_exit_code = write.run.exit_code;
        outcome.write_ended = write.run.ended_by_tool();
        outcome.write_forced = outcome.write_ended && control_.write_guard()->end_requested();
        outcome.write_failure = write.run.failure.prefixed(serial);
        qInfo().noquote() << "The write failed:" << outcome.write_failure.text();
        // A stop waited for this write: nothing more is started.
        outcome.interrupted = control_.stopping();
        return finished(outcome, started_ms);
    }
    // Written but not verified, unless that very device comes back and reads back in time.
    outcome.result = UpgradeResult::not_back;
    if (control_.stopping()) {
        outcome.interrupted = true;
        return finished(outcome, started_ms);
    }
    const QDeadlineTimer deadline = deadline_in(return_timeout_ms);
    observer_.entered(serial, UpgradeObserver::Phase::waiting, return_timeout_ms);
    // The device leaves its bootloader now: the first look for it comes after a pause.
    const qint64 written_ms = now_ms();
    control_.pause(return_pause_ms(written_ms), ScanPacing::Wait::retry, false, remaining_ms(deadline));
    for (;;) {
        UpgradeDevice back;
        const int left_ms = deadline.isForever() ? wait_until_stopped : int(remaining_ms(deadline));
        if (!wait_for_return(serial, left_ms, written_ms, &back))
            break;
        outcome.revision_after = back.revision;
        observer_.returned(back);
        outcome = read_back(outcome);
        if (outcome.verification != DFU::Verification::read_failed)
            break;
        // A device that went away again during the read-back is waited for again; one
        // that cannot be read back in time stays unverified.
        outcome.result = UpgradeResult::not_back;
        if (deadline.hasExpired())
            break;
    }
    if (control_.stopping() && outcome.result == UpgradeResult::not_back)
        outcome.interrupted = true;
    if (outcome.result == UpgradeResult::not_back)
        qInfo().noquote() << QStringLiteral("The firmware was written to %1, but not verified: %2")
                                 .arg(serial,
                                      outcome.interrupted ? QStringLiteral("a stop came before its read-back")
                                                          : QStringLiteral("the device did not come back"));
    return finished(outcome, started_ms);
}

UpgradeOutcome UpgradeSession::verify(UpgradeDevice const& device)
{
    const qint64 started_ms = now_ms();
    UpgradeOutcome outcome;
    outcome.device = device;
    if (left_alone(&outcome))
        return finished(outcome, started_ms);
    return finished(read_back(outcome), started_ms);
}

int UpgradeSession::return_pause_ms(qint64 written_ms) const
{
    return now_ms() - written_ms < fast_return_ms ? std::min(return_poll_ms, scan_pause_ms) : scan_pause_ms;
}

bool UpgradeSession::wait_for_return(QString const& serial, int timeout_ms, qint64 written_ms, UpgradeDevice* back)
{
    const QDeadlineTimer deadline = deadline_in(timeout_ms);
    QStringList others_told;
    bool told_once = false;
    while (!control_.stopping()) {
        const DFU::ScanResult listed = scan();
        // A listing that failed says nothing about which devices are there.
        if (!listed.listing_failed) {
            QStringList others = serials_of(listed);
            others.erase(std::remove_if(others.begin(), others.end(),
                                        [&serial](QString const& other) { return DFU::same_serial(other, serial); }),
                         others.end());
            if (others.size() < serials_of(listed).size()) {
                // Listed while it still leaves, or restarting: it counts once it can be read.
                UpgradeDevice fresh = read(serial);
                if (!fresh.read_failure) {
                    *back = fresh;
                    if (told_once && !others_told.isEmpty())
                        observer_.others_while_waiting(serial, {});
                    return true;
                }
            }
            if (!told_once || others != others_told) {
                if (told_once || !others.isEmpty())
                    observer_.others_while_waiting(serial, others);
                told_once = true;
                others_told = others;
            }
        }
        // It comes back by itself, or is listed but not yet readable: no event is needed
        // to look again.
        if (deadline.hasExpired()
            || !control_.pause(return_pause_ms(written_ms), ScanPacing::Wait::retry, false, remaining_ms(deadline)))
            return false;
    }
    return false;
}

bool UpgradeSession::wait_for_device(QString const& serial, int timeout_ms)
{
    const QDeadlineTimer deadline = deadline_in(timeout_ms);
    while (!control_.stopping()) {
        const QStringList present = serials_of(scan());
        if (serial.isEmpty() ? !present.isEmpty() : DFU::serial_in(present, serial))
            return true;
        if (deadline.hasExpired()
            || !control_.pause(scan_pause_ms, ScanPacing::Wait::plug, false, remaining_ms(deadline)))
            return false;
    }
    return false;
}

void UpgradeSession::watch(int return_timeout_ms, std::function<void(UpgradeOutcome const&)> const& on_outcome)
{
    // Worked since they were plugged: our devices by serial, the others by id and serial.
    QStringList worked;
    QSet<QString> others_told;
    DFU::DeviceProblem problem_told = DFU::DeviceProblem::none;
    while (!control_.stopping()) {
        const DFU::ScanResult found = scan();
        const QStringList present = serials_of(found);
        worked.erase(std::remove_if(worked.begin(), worked.end(),
                                    [&present](QString const& serial) { return !DFU::serial_in(present, serial); }),
                     worked.end());
        for (QString const& serial : present) {
            if (DFU::serial_in(worked, serial))
                continue;
            const UpgradeDevice device = read(serial);
            if (control_.stopping())
                return;
            const UpgradeOutcome outcome = upgrade(device, return_timeout_ms);
            if (outcome.interrupted && !outcome.written)
                return;
            on_outcome(outcome);
            worked << serial;
            if (outcome.interrupted)
                return;
        }

        QSet<QString> others_present;
        for (DFU::OtherDevice const& other : found.others) {
            const QString key = other.usb_id + QLatin1Char(' ') + DFU::serial_key(other.serial);
            others_present.insert(key);
            if (others_told.contains(key))
                continue;
            UpgradeDevice device;
            device.serial = other.serial;
            device.product = other.usb_id;
            device.judgement = {DeviceVerdict::refused, VerdictReason::other_product};
            on_outcome(upgrade(device, return_timeout_ms));
        }
        others_told = others_present;

        const bool cannot_open =
            found.problem == DFU::DeviceProblem::no_access || found.problem == DFU::DeviceProblem::busy;
        if (cannot_open && found.problem != problem_told) {
            UpgradeDevice device;
            device.judgement = unusable_for(found.problem);
            on_outcome(upgrade(device, return_timeout_ms));
        }
        problem_told = cannot_open ? found.problem : DFU::DeviceProblem::none;

        // A failed listing, or a device there that cannot be opened, is looked at again at
        // the fixed pause; otherwise the next change is a plug.
        const bool retry = found.listing_failed || found.problem != DFU::DeviceProblem::none;
        control_.pause(scan_pause_ms, retry ? ScanPacing::Wait::retry : ScanPacing::Wait::plug, false);
    }
}
