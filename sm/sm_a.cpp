// SM_A: the poll loop of the device worker (steps A0 to A7), its commands, its stop request and its debug trace.
#include "sm/sm_a.h"

#include "dfu/serial.h"

#include <QDeadlineTimer>
#include <QDebug>

#include <algorithm>

namespace {

bool is_poll_trace(QString const& name)
{
    return name == QLatin1String("NoDevConn") || name == QLatin1String("scanning");
}

bool is_single_device(DFU::ScanResult const& scan)
{
    return scan.error == 0 && scan.devices.size() == 1;
}

} // namespace

SM_A::SM_A(DFU::DeviceLink& link_, UpgradeImage image, QObject* parent)
    : QThread(parent), link(&link_), session(link_, control, std::move(image), reports),
      stop_requests(control, link_)
{
    qRegisterMetaType<DFU::DeviceInfo>();
    qDebug() << "SM_A created";
}

SM_A::SM_A(std::unique_ptr<DFU::DeviceLink> link_, UpgradeImage image, QObject* parent)
    : SM_A(*link_, std::move(image), parent)
{
    owned_link = std::move(link_);
}

SM_A::~SM_A()
{
    control.request_stop();
    qDebug() << "SM_A: Waiting in dtor";
    wait();
}

void SM_A::set_command(Command command)
{
    control.set_command_for_current_connection(command);
}

void SM_A::set_command(Command command, quint64 connection_number)
{
    control.set_command(command, connection_number);
}

SM_A::Command SM_A::get_command()
{
    return Command(control.command());
}

bool SM_A::do_stop()
{
    return request_stop(0) != StopRequests::Answer::stopped;
}

StopRequests::Answer SM_A::request_stop(int signal_number)
{
    const StopRequests::Answer answer = stop_requests.request(signal_number, QDeadlineTimer::current().deadline());
    switch (answer) {
    case StopRequests::Answer::finishing_write:
    case StopRequests::Answer::still_finishing_write:
        qInfo() << "SM_A: Stop requested during the firmware download; waiting for the download to finish";
        break;
    case StopRequests::Answer::write_ended_by_force: qInfo() << "Ending the firmware download by force"; break;
    case StopRequests::Answer::stopped: break;
    }
    return answer;
}

bool SM_A::download_running()
{
    return control.downloading();
}

bool SM_A::force_end_download()
{
    return control.force_end_download();
}

bool SM_A::write_failure_outstanding()
{
    return control.write_failure_outstanding();
}

void SM_A::set_download_silence_limit_ms(int ms)
{
    control.set_download_silence_limit_ms(ms);
}

void SM_A::set_safety_net_pause_ms(int ms)
{
    control.set_safety_net_pause_ms(ms);
}

bool SM_A::is_stopping()
{
    return control.stopping();
}

void SM_A::use_hotplug_events()
{
    control.use_hotplug_events();
}

void SM_A::hotplug_event()
{
    control.hotplug_event();
}

void SM_A::hotplug_events_ended()
{
    if (control.hotplug_events_ended())
        qInfo() << "SM_A: Hotplug events ended; polling at the fixed pauses again";
}

bool SM_A::pause_unless_stopping(int cadence_ms, ScanPacing::Wait wait, Wake wake)
{
    return control.pause(cadence_ms, wait, wake == Wake::ForScanOrCommand);
}

DFU::ScanResult SM_A::run_scan()
{
    return session.scan();
}

SM_A::Command SM_A::end_connection()
{
    return Command(control.end_connection());
}

void SM_A::report_discarded(Command discarded, char const* reason)
{
    if (discarded == None)
        return;
    // A verification that was never made found nothing to differ: the flow learns that its
    // device has gone from the listing that follows.
    qDebug().noquote() << "SM_A: Discarding command" << discarded << reason;
}

SM_A::Command SM_A::take_command(bool* for_current_connection)
{
    return Command(control.take_command(for_current_connection));
}

DFU::ScanResult SM_A::scan()
{
    const DFU::ScanResult result = run_scan();
    follow_failed_write(result);
    // A listed device is not yet known to be usable: another program may hold it, which
    // only its read shows. The read's outcome settles it (step A2).
    if (result.devices.isEmpty() || result.problem != DFU::DeviceProblem::none)
        report_problem(result.problem);
    return result;
}

void SM_A::follow_failed_write(DFU::ScanResult const& listed)
{
    // A listing that failed says nothing about which devices are there.
    if (failed_write_serial.isEmpty() || listed.listing_failed)
        return;
    const bool there = std::any_of(listed.devices.begin(), listed.devices.end(), [this](DFU::DeviceItem const& d) {
        return DFU::same_serial(d.serial, failed_write_serial);
    });
    if (there) {
        failed_write_device_listed = true;
        return;
    }
    // Gone after it was seen, or another device in its place.
    if (failed_write_device_listed || !listed.devices.isEmpty()) {
        failed_write_serial.clear();
        control.write_failure_over();
        emit sig_FwWriteFailureOver();
    }
}

void SM_A::report_problem(DFU::DeviceProblem problem)
{
    if (problem == reported_problem)
        return;
    reported_problem = problem;
    emit sig_DeviceProblem(int(problem));
}

void SM_A::run()
{
    run_steps();
}

void SM_A::run_steps()
{
    // The written device is looked for at the worker's own rescan pause.
    session.scan_pause_ms = rescan_delay_ms;
    Step step = Step::A0;
    while (step != Step::End) {
        switch (step) {
        case Step::A0: step = step_A0(); break;
        case Step::A1: step = step_A1(); break;
        case Step::A2: step = step_A2(); break;
        case Step::A4: step = step_A4(); break;
        case Step::A5: step = step_A5(); break;
        case Step::A6: step = step_A6(); break;
        case Step::A7: step = step_A7(); break;
        case Step::End: break;
        }
    }
}

SM_A::Step SM_A::step_A0()
{
    emit sig_A0_entered();
    current_serial.clear();
    // A command never outlives the device it was given for.
    report_discarded(end_connection(), "of a device that is gone");
    return Step::A1;
}

SM_A::Step SM_A::step_A1()
{
    emit sig_A1_entered();
    if (is_stopping())
        return Step::End;
    device_info = DFU::DeviceInfo();
    emit sig_NoDevConn();
    const ScanPacing::Wait wait = rescan_wait;
    rescan_wait = ScanPacing::Wait::plug;
    if (first_pass_done) {
        if (!pause_unless_stopping(rescan_delay_ms, wait))
            return Step::End;
    }
    first_pass_done = true;
    return Step::A2;
}

SM_A::Step SM_A::step_A2()
{
    emit sig_A2_entered();
    emit sig_scanning();
    const DFU::ScanResult listed = scan();
    if (!is_single_device(listed)) {
        // A listing that failed, or a device that is there but cannot be used, is no
        // question of plugging: it is tried again at the fixed pause.
        if (listed.listing_failed || listed.problem != DFU::DeviceProblem::none)
            rescan_wait = ScanPacing::Wait::retry;
        return Step::A0;
    }
    const DFU::DeviceItem device = listed.devices.first();
    if (DFU::same_serial(device.serial, current_serial))
        return Step::A4;

    emit sig_readingInfo();
    // Another device took the place of the known one: its commands end with it.
    report_discarded(end_connection(), "of a device that was replaced");
    emit sig_NoDevConn();
    current_serial = device.serial;
    // A device that takes another's place between two scans arrives here without A1's
    // reset; the record must not keep what the earlier device left in it.
    current_device = session.read(device.serial);
    device_info = current_device.info;
    if (current_device.read_failure) {
        // A device that another program holds is listed, but its interface cannot be
        // claimed. The scan logs what it finds; this is found here. A read that failed
        // for another reason is told as well: the device is there, and it is read again.
        const DFU::DeviceProblem problem = problem_of(current_device.judgement);
        if (problem != reported_problem && !DFU::problem_log_text(problem).isEmpty())
            qInfo().noquote() << DFU::problem_log_text(problem);
        report_problem(problem);
        emit sig_DeviceError(current_device.read_output);
        return Step::A7;
    }
    report_problem(DFU::DeviceProblem::none);
    const quint64 connection_number = ++last_connection_number;
    control.begin_connection(connection_number);
    emit sig_DevConn(device_info, connection_number);
    return Step::A4;
}

SM_A::Step SM_A::step_A4()
{
    emit sig_A4_entered();
    if (is_stopping())
        return Step::End;
    // A stop during the pause ends the loop at once: no command is started after it.
    if (!pause_unless_stopping(poll_interval_ms, ScanPacing::Wait::plug, Wake::ForScanOrCommand))
        return Step::End;
    bool for_current_connection = false;
    const Command taken = take_command(&for_current_connection);
    if (taken == None)
        return Step::A2;
    if (!for_current_connection) {
        // The flow gave it for a device it had not yet seen go: start this device's
        // connection afresh, so that the flow is told about it again.
        report_discarded(taken, "meant for an earlier connection");
        rescan_wait = ScanPacing::Wait::retry;
        return Step::A0;
    }
    return taken == Download ? Step::A5 : Step::A6;
}

SM_A::Step SM_A::step_A5()
{
    emit sig_A5_entered();
    // The one upgrade sequence: the offered device is listed again (the only DFU device
    // listed, since the window offers one device at a time), written, waited for until it
    // is back or a stop comes, and read back. A stop that came while the command was
    // taken or during that listing wins: nothing is written.
    const UpgradeOutcome outcome = session.upgrade(current_device, return_wait_limit_ms, true);
    if (!outcome.written) {
        if (is_stopping()) {
            qInfo() << "SM_A: Download not started: a stop was requested";
            return Step::End;
        }
        qInfo() << "SM_A: Download not started: the device it was offered to is no longer the one connected";
        rescan_wait = ScanPacing::Wait::retry;
        return Step::A0;
    }
    if (outcome.result == UpgradeResult::write_failed) {
        // The device stays in its bootloader after a failed write: it is looked for at
        // the fixed pause.
        rescan_wait = ScanPacing::Wait::retry;
        return Step::A0;
    }
    if (outcome.interrupted) {
        if (outcome.result == UpgradeResult::not_back)
            qInfo() << "SM_A: The firmware image was written, but not verified: the program ends before reading it back";
        return Step::End;
    }
    if (outcome.result == UpgradeResult::not_back) {
        qInfo().noquote() << QStringLiteral("SM_A: The written device %1 did not come back within %2 s: it is not "
                                            "verified; other devices are served again")
                                 .arg(current_device.serial)
                                 .arg(return_wait_limit_ms / 1000.0);
        emit sig_WrittenDeviceNotBack(current_device.serial);
        rescan_wait = ScanPacing::Wait::retry;
        return Step::A0;
    }
    // The written device is back, and was read back: it is the known device now.
    return Step::A2;
}

SM_A::Step SM_A::step_A6()
{
    emit sig_A6_entered();
    const UpgradeOutcome outcome = session.verify(current_device);
    if (outcome.interrupted) {
        // Cut short by a stop: nothing is known about the device, and nobody waits.
        qInfo() << "SM_A: Read-back cancelled: a stop was requested; the device was not verified";
        return Step::End;
    }
    return Step::A2;
}

SM_A::Step SM_A::step_A7()
{
    emit sig_A7_entered();
    emit sig_scanning();
    // The device whose read failed is read again after the fixed pauses, as a new device:
    // a device that another program held becomes usable once that program lets go, and
    // one that could not be read may answer the next time. A stop request ends the wait.
    if (!pause_unless_stopping(poll_interval_ms, ScanPacing::Wait::retry))
        return Step::End;
    rescan_wait = ScanPacing::Wait::retry;
    return Step::A0;
}

void SM_A::Reports::entered(QString const& serial, Phase phase, int wait_ms)
{
    Q_UNUSED(wait_ms)
    switch (phase) {
    case Phase::writing:
        // This write decides anew what the device holds.
        worker_->failed_write_serial.clear();
        emit worker_->sig_FwDownloading();
        break;
    case Phase::waiting:
        // The device leaves its bootloader: its connection ends, and so do its commands.
        worker_->current_serial.clear();
        worker_->report_discarded(worker_->end_connection(), "of a device that was written");
        emit worker_->sig_NoDevConn();
        emit worker_->sig_WaitingForWrittenDevice(serial);
        break;
    case Phase::verifying: emit worker_->sig_FwUploading(); break;
    }
}

void SM_A::Reports::progress(QString const& serial, Phase phase, int percent)
{
    Q_UNUSED(serial)
    Q_UNUSED(phase)
    emit worker_->sig_progress(percent);
}

void SM_A::Reports::write_ended(QString const& serial, bool written)
{
    if (!written) {
        worker_->failed_write_serial = serial;
        worker_->failed_write_device_listed = false;
        qInfo() << "SM_A: The firmware was not written: the device will not start normally until an upgrade "
                   "succeeds; it stays in its bootloader";
        emit worker_->sig_FwWriteFailed();
    }
    emit worker_->sig_FwDownloaded();
}

void SM_A::Reports::others_while_waiting(QString const& serial, QStringList const& others)
{
    if (!others.isEmpty())
        qInfo().noquote() << QStringLiteral("SM_A: The written device %1 has not come back; listed instead: %2. "
                                            "Nothing is done to them")
                                 .arg(serial, others.join(QStringLiteral(", ")));
    emit worker_->sig_OthersWhileWaiting(serial, others);
}

void SM_A::Reports::returned(UpgradeDevice const& device)
{
    worker_->current_serial = device.serial;
    worker_->current_device = device;
    worker_->device_info = device.info;
    worker_->report_problem(DFU::DeviceProblem::none);
    const quint64 connection_number = ++worker_->last_connection_number;
    worker_->control.begin_connection(connection_number);
    emit worker_->sig_WrittenDeviceBack(device.info, connection_number);
}

void SM_A::Reports::finished(UpgradeOutcome const& outcome)
{
    // Only a read-back that was made tells the flow anything; a write's end was told already.
    if (outcome.interrupted || !(outcome.result == UpgradeResult::upgraded || outcome.result == UpgradeResult::current
                                 || outcome.result == UpgradeResult::differs))
        return;
    if (outcome.result == UpgradeResult::differs) {
        qDebug() << "Uploaded FW does not match";
        emit worker_->sig_FwUploadedDiffers();
    } else {
        qDebug() << "Uploaded FW matches";
        emit worker_->sig_FwUploadedMatches();
    }
}

void SM_A::enable_debug_output()
{
    qInfo() << "SM_A: Adding connections to show debug output (state transitions)";
    auto trace = [this](QString const& name, int repeat_flag) {
        return [this, name, repeat_flag]() {
            if (!(last_trace_flag != 0 && is_poll_trace(name)))
                qDebug().noquote() << QStringLiteral("SM_A: /sig_") + name;
            last_trace_flag = repeat_flag;
        };
    };
    connect(this, &SM_A::sig_NoDevConn, trace(QStringLiteral("NoDevConn"), 1));
    connect(this, &SM_A::sig_scanning, trace(QStringLiteral("scanning"), 1));
    connect(this, &SM_A::sig_readingInfo, trace(QStringLiteral("readingInfo"), 0));
    connect(this, &SM_A::sig_DevConn, trace(QStringLiteral("DevConn"), 0));
    connect(this, &SM_A::sig_FwDownloading, trace(QStringLiteral("FwDownloading"), 0));
    connect(this, &SM_A::sig_FwDownloaded, trace(QStringLiteral("FwDownloaded"), 0));
    connect(this, &SM_A::sig_FwWriteFailed, trace(QStringLiteral("FwWriteFailed"), 0));
    connect(this, &SM_A::sig_FwWriteFailureOver, trace(QStringLiteral("FwWriteFailureOver"), 0));
    connect(this, &SM_A::sig_WaitingForWrittenDevice, trace(QStringLiteral("WaitingForWrittenDevice"), 0));
    connect(this, &SM_A::sig_WrittenDeviceBack, trace(QStringLiteral("WrittenDeviceBack"), 0));
    connect(this, &SM_A::sig_WrittenDeviceNotBack, trace(QStringLiteral("WrittenDeviceNotBack"), 0));
    connect(this, &SM_A::sig_FwUploading, trace(QStringLiteral("FwUploading"), 0));
    connect(this, &SM_A::sig_FwUploadedDiffers, trace(QStringLiteral("FwUploadedDiffers"), 0));
    connect(this, &SM_A::sig_FwUploadedMatches, trace(QStringLiteral("FwUploadedMatches"), 0));
}
