// BenchSession: listing and judging, the upgrade of one device with its wait and read-back, and the watch loop.
#include "sm/bench_session.h"

#include "dfu/serial_number.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>

namespace {

// Whether `serial` is among `serials`, in the one way serials compare.
bool listed(QStringList const& serials, QString const& serial)
{
    return std::any_of(serials.begin(), serials.end(),
                       [&serial](QString const& other) { return DFU::same_serial(other, serial); });
}

// Refused and unusable devices are left alone: their verdict is their outcome.
bool left_alone(BenchOutcome* outcome)
{
    switch (outcome->device.judgement.verdict) {
    case DeviceVerdict::refused: outcome->result = BenchResult::refused; return true;
    case DeviceVerdict::unusable: outcome->result = BenchResult::unusable; return true;
    case DeviceVerdict::upgrade:
    case DeviceVerdict::current: break;
    }
    return false;
}

} // namespace

QString result_name(BenchResult result)
{
    switch (result) {
    case BenchResult::upgraded: return QStringLiteral("upgraded");
    case BenchResult::current: return QStringLiteral("current");
    case BenchResult::refused: return QStringLiteral("refused");
    case BenchResult::unusable: return QStringLiteral("unusable");
    case BenchResult::write_failed: return QStringLiteral("write-failed");
    case BenchResult::differs: return QStringLiteral("differs");
    case BenchResult::not_back: return QStringLiteral("not-back");
    }
    return QString();
}

BenchSession::BenchSession(DFU::DeviceLink& link, WorkerControl& control, BenchImage image, BenchObserver& observer)
    : link_(link), control_(control), image_(std::move(image)), observer_(observer)
{
}

QStringList BenchSession::serials_of(DFU::ScanResult const& scan)
{
    QStringList serials;
    for (DFU::DeviceItem const& device : scan.devices)
        if (!listed(serials, device.serial))
            serials << device.serial;
    return serials;
}


DFU::ScanResult BenchSession::scan()
{
    control_.scan_started();
    const DFU::ScanResult result = link_.scan();
    // A monotonic clock: a change of the wall clock must not look like a late event.
    if (control_.scan_finished(serials_of(result), result.listing_failed, QDeadlineTimer::current().deadline()))
        qInfo() << "Bench: a device change came without a hotplug event; polling at the fixed pauses again";
    return result;
}

QList<BenchDevice> BenchSession::list(bool* listed)
{
    const DFU::ScanResult found = scan();
    if (listed)
        *listed = !found.listing_failed;
    QList<BenchDevice> devices;
    for (QString const& serial : serials_of(found)) {
        if (control_.stopping())
            return devices;
        devices << read(serial);
    }
    for (DFU::OtherDevice const& other : found.others)
        devices << BenchDevice{other.serial, other.usb_id, QString(),
                               {DeviceVerdict::refused, VerdictReason::other_product}};
    // A device that dfu-util found but could not open is not listed with its serial.
    if (found.problem == DFU::DeviceProblem::no_access || found.problem == DFU::DeviceProblem::busy)
        devices << BenchDevice{QString(), QString(), QString(), unusable_for(found.problem)};
    return devices;
}

BenchDevice BenchSession::read(QString const& serial)
{
    BenchDevice device;
    device.serial = serial;
    DFU::DeviceInfo info;
    const DFU::CommandResult result = link_.read_identity(DFU::DeviceItem{serial}, &info, image_.service_build);
    if (info.valid && Device::is_known(info.type))
        device.product = info.OTP_info.product_name();
    if (result.exit_code != 0) {
        device.judgement = unusable_for(DFU::diagnose_errors(result.errors + QLatin1Char('\n') + result.output));
        return device;
    }
    device.revision = info.FW_revision;
    device.judgement = judge_device(info, image_.product, image_.revision, image_.service_build);
    return device;
}

BenchOutcome BenchSession::finished(BenchOutcome outcome, qint64 started_ms) const
{
    outcome.milliseconds = QDeadlineTimer::current().deadline() - started_ms;
    return outcome;
}

BenchOutcome BenchSession::read_back(BenchOutcome outcome)
{
    QString const& serial = outcome.device.serial;
    if (control_.stopping()) {
        outcome.interrupted = true;
        return outcome;
    }
    observer_.entered(serial, BenchObserver::Phase::verifying, 0);
    outcome.verification =
        link_.read_back_and_compare(image_.image, image_.read_back, serial, [this, &serial](int percent) {
            observer_.progress(serial, BenchObserver::Phase::verifying, percent);
        });
    switch (outcome.verification) {
    case DFU::Verification::matches:
        outcome.result = outcome.written ? BenchResult::upgraded : BenchResult::current;
        // Verified as it was: its revision is the one it had.
        if (!outcome.written)
            outcome.revision_after = outcome.device.revision;
        break;
    case DFU::Verification::differs:
    case DFU::Verification::read_failed: outcome.result = BenchResult::differs; break;
    case DFU::Verification::cancelled: outcome.interrupted = true; break;
    }
    return outcome;
}

BenchOutcome BenchSession::upgrade(BenchDevice const& device, int return_timeout_ms)
{
    const qint64 started_ms = QDeadlineTimer::current().deadline();
    BenchOutcome outcome;
    outcome.device = device;
    if (left_alone(&outcome))
        return finished(outcome, started_ms);
    if (device.judgement.verdict == DeviceVerdict::current)
        return finished(read_back(outcome), started_ms);

    QString const& serial = device.serial;
    // A stop that came first wins: nothing is written.
    if (!control_.begin_download()) {
        outcome.interrupted = true;
        return finished(outcome, started_ms);
    }
    observer_.entered(serial, BenchObserver::Phase::writing, 0);
    // Only the write guard ends it: when it falls silent, or when the user insists.
    const DFU::WriteResult write = link_.download(
        image_.image, serial,
        [this, &serial](int percent) { observer_.progress(serial, BenchObserver::Phase::writing, percent); },
        control_.write_guard());
    control_.end_download(write.written);
    outcome.written = true;
    // A real bootloader often resets before it answers the leave request: dfu-util then
    // fails after saying that the whole image was written, and only the read-back can tell.
    if (!write.written) {
        outcome.result = BenchResult::write_failed;
        outcome.write_exit_code = write.run.exit_code;
        outcome.write_ended = write.run.ended_by_tool;
        outcome.write_forced = write.run.ended_by_tool && control_.write_guard()->end_requested();
        // A stop waited for this write: nothing more is started.
        outcome.interrupted = control_.stopping();
        return finished(outcome, started_ms);
    }
    // Written but not verified, unless the device comes back and reads back in time.
    outcome.result = BenchResult::not_back;
    if (control_.stopping()) {
        outcome.interrupted = true;
        return finished(outcome, started_ms);
    }
    const QDeadlineTimer deadline(return_timeout_ms);
    observer_.entered(serial, BenchObserver::Phase::waiting, return_timeout_ms);
    // The device leaves its bootloader now: the first look for it comes after a pause.
    control_.pause(scan_pause_ms, ScanPacing::Wait::retry, false, return_timeout_ms);
    for (;;) {
        DFU::DeviceInfo info;
        if (!wait_for_return(serial, int(deadline.remainingTime()), &info))
            break;
        outcome.revision_after = info.FW_revision;
        outcome = read_back(outcome);
        if (outcome.verification != DFU::Verification::read_failed)
            break;
        // A device that went away again during the read-back is waited for again; one
        // that cannot be read back in time stays unverified.
        outcome.result = BenchResult::not_back;
        if (deadline.hasExpired())
            break;
    }
    if (control_.stopping() && outcome.result == BenchResult::not_back)
        outcome.interrupted = true;
    return finished(outcome, started_ms);
}

BenchOutcome BenchSession::verify(BenchDevice const& device)
{
    const qint64 started_ms = QDeadlineTimer::current().deadline();
    BenchOutcome outcome;
    outcome.device = device;
    if (left_alone(&outcome))
        return finished(outcome, started_ms);
    return finished(read_back(outcome), started_ms);
}

bool BenchSession::wait_for_return(QString const& serial, int timeout_ms, DFU::DeviceInfo* info)
{
    const QDeadlineTimer deadline(std::max(timeout_ms, 0));
    while (!control_.stopping()) {
        if (listed(serials_of(scan()), serial)) {
            DFU::DeviceInfo fresh;
            // Listed while it still leaves, or restarting: it counts once it can be read.
            if (link_.read_identity(DFU::DeviceItem{serial}, &fresh, image_.service_build).exit_code == 0) {
                *info = fresh;
                return true;
            }
        }
        // It comes back by itself, or is listed but not yet readable: no event is needed
        // to look again.
        if (deadline.hasExpired()
            || !control_.pause(scan_pause_ms, ScanPacing::Wait::retry, false, deadline.remainingTime()))
            return false;
    }
    return false;
}

bool BenchSession::wait_for_device(QString const& serial, int timeout_ms)
{
    const QDeadlineTimer deadline(std::max(timeout_ms, 0));
    while (!control_.stopping()) {
        const QStringList present = serials_of(scan());
        if (serial.isEmpty() ? !present.isEmpty() : listed(present, serial))
            return true;
        if (deadline.hasExpired()
            || !control_.pause(scan_pause_ms, ScanPacing::Wait::plug, false, deadline.remainingTime()))
            return false;
    }
    return false;
}

void BenchSession::watch(int return_timeout_ms, std::function<void(BenchOutcome const&)> const& on_outcome)
{
    // Worked since they were plugged: our devices by serial, the others by id and serial.
    QSet<QString> worked;
    QSet<QString> others_told;
    DFU::DeviceProblem problem_told = DFU::DeviceProblem::none;
    while (!control_.stopping()) {
        const DFU::ScanResult found = scan();
        const QStringList present = serials_of(found);
        QSet<QString> present_keys;
        for (QString const& serial : present)
            present_keys.insert(DFU::serial_key(serial));
        worked.intersect(present_keys);
        for (QString const& serial : present) {
            if (worked.contains(DFU::serial_key(serial)))
                continue;
            const BenchDevice device = read(serial);
            if (control_.stopping())
                return;
            const BenchOutcome outcome = upgrade(device, return_timeout_ms);
            if (outcome.interrupted && !outcome.written)
                return;
            on_outcome(outcome);
            worked.insert(DFU::serial_key(serial));
            if (outcome.interrupted)
                return;
        }

        QSet<QString> others_present;
        for (DFU::OtherDevice const& other : found.others) {
            const QString key = other.usb_id + QLatin1Char(' ') + DFU::serial_key(other.serial);
            others_present.insert(key);
            if (!others_told.contains(key))
                on_outcome(upgrade(BenchDevice{other.serial, other.usb_id, QString(),
                                               {DeviceVerdict::refused, VerdictReason::other_product}},
                                   return_timeout_ms));
        }
        others_told = others_present;

        const bool cannot_open =
            found.problem == DFU::DeviceProblem::no_access || found.problem == DFU::DeviceProblem::busy;
        if (cannot_open && found.problem != problem_told)
            on_outcome(upgrade(BenchDevice{QString(), QString(), QString(), unusable_for(found.problem)},
                               return_timeout_ms));
        problem_told = cannot_open ? found.problem : DFU::DeviceProblem::none;

        // A failed listing, or a device there that cannot be opened, is looked at again at
        // the fixed pause; otherwise the next change is a plug.
        const bool retry = found.listing_failed || found.problem != DFU::DeviceProblem::none;
        control_.pause(scan_pause_ms, retry ? ScanPacing::Wait::retry : ScanPacing::Wait::plug, false);
    }
}
