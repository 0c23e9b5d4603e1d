// SM_A: the poll loop of the device worker (steps A0 to A7), its commands, its stop request and its debug trace.
#include "sm/sm_a.h"

#include "dfu/dfu_util_link.h"
#include "dfu/serial_number.h"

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

SM_A::SM_A(QString dfu_file_, QString bin_file_, QString uploaded_file_, QObject* parent)
    : SM_A(nullptr, std::move(dfu_file_), std::move(bin_file_), std::move(uploaded_file_), parent)
{
}

SM_A::SM_A(std::unique_ptr<DFU::DeviceLink> link_, QString dfu_file_, QString bin_file_, QString uploaded_file_,
           QObject* parent)
    : QThread(parent), owned_link(std::move(link_)), link(owned_link ? owned_link.get() : &DFU::default_link()),
      dfu_file(std::move(dfu_file_)), bin_file(std::move(bin_file_)), uploaded_file(std::move(uploaded_file_))
{
    qRegisterMetaType<DFU::DeviceInfo>();
    qDebug() << "SM_A created";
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
    const bool download_in_progress = control.request_stop();
    link->cancel_reads();
    if (download_in_progress)
        qInfo() << "SM_A: Stop requested during the firmware download; waiting for the download to finish";
    return download_in_progress;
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

void SM_A::set_service_build(bool service_build_)
{
    service_build = service_build_;
}

bool SM_A::pause_unless_stopping(int cadence_ms, ScanPacing::Wait wait, Wake wake)
{
    return control.pause(cadence_ms, wait, wake == Wake::ForScanOrCommand);
}

DFU::ScanResult SM_A::run_scan()
{
    control.scan_started();
    const DFU::ScanResult result = link->scan();
    QStringList serials;
    for (DFU::DeviceItem const& device : result.devices)
        serials << device.serial;
    // A monotonic clock: a change of the wall clock must not look like a late event.
    if (control.scan_finished(serials, result.listing_failed, QDeadlineTimer::current().deadline()))
        qInfo() << "SM_A: A device change came without a hotplug event; polling at the fixed pauses again";
    return result;
}

SM_A::Command SM_A::end_connection()
{
    return Command(control.end_connection());
}

void SM_A::report_discarded(Command discarded, char const* reason)
{
    if (discarded == None)
        return;
    qDebug().noquote() << "SM_A: Discarding command" << discarded << reason;
    // The flow waits for the outcome of every verification it asked for: one that
    // cannot be carried out has failed. Once stopping, nothing waits, and nothing was
    // found to differ.
    if (discarded == UploadVerify && !is_stopping())
        emit sig_FwUploadedDiffers();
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
    // reset; the record must not keep what the earlier device left in it (a failed read
    // leaves it untouched, and a firmware of another product leaves FW_revision as it was).
    device_info = DFU::DeviceInfo();
    const DFU::CommandResult result = link->read_identity(device, &device_info, service_build);
    if (result.exit_code != 0) {
        // A device that another program holds is listed, but its interface cannot be
        // claimed. The scan logs what it finds; this is found here. A read that failed
        // for another reason is told as well: the device is there, and it is read again.
        DFU::DeviceProblem problem = DFU::diagnose_errors(result.errors + QLatin1Char('\n') + result.output);
        if (problem == DFU::DeviceProblem::none)
            problem = DFU::DeviceProblem::unreadable;
        if (problem != reported_problem && !DFU::problem_log_text(problem).isEmpty())
            qInfo().noquote() << DFU::problem_log_text(problem);
        report_problem(problem);
        emit sig_DeviceError(result.output);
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
    // The download names the offered device by its serial; it must also be the only DFU
    // device listed, since dfu-util will not choose among several. A stop that came while
    // the command was taken or during this scan wins: nothing is written.
    const DFU::ScanResult listed = scan();
    const bool still_connected = is_single_device(listed) && DFU::same_serial(listed.devices.first().serial, current_serial);
    if (!still_connected || !control.begin_download()) {
        if (is_stopping()) {
            qInfo() << "SM_A: Download not started: a stop was requested";
            return Step::End;
        }
        qInfo() << "SM_A: Download not started: the device it was offered to is no longer the one connected";
        rescan_wait = ScanPacing::Wait::retry;
        return Step::A0;
    }
    // This write decides anew what the device holds.
    failed_write_serial.clear();
    emit sig_FwDownloading();
    const DFU::WriteResult result = link->download(
        bin_file, current_serial, [this](int percent) { emit sig_progress(percent); }, control.write_guard());
    control.end_download(result.written);
    if (!result.written) {
        failed_write_serial = current_serial;
        failed_write_device_listed = false;
        qInfo() << "SM_A: The firmware was not written: the device will not start normally until an upgrade "
                   "succeeds; it stays in its bootloader";
        emit sig_FwWriteFailed();
    } else if (is_stopping()) {
        qInfo() << "SM_A: The firmware image was written, but not verified: the program ends before reading it back";
    }
    emit sig_FwDownloaded();
    // The device comes back by itself after a good write, or stays in its bootloader after
    // a failed one: either way it is looked for at the fixed pause.
    rescan_wait = ScanPacing::Wait::retry;
    return Step::A0;
}

SM_A::Step SM_A::step_A6()
{
    emit sig_A6_entered();
    emit sig_FwUploading();
    switch (link->read_back_and_compare(bin_file, uploaded_file, current_serial,
                                        [this](int percent) { emit sig_progress(percent); })) {
    case DFU::Verification::matches:
        qDebug() << "Uploaded FW matches";
        emit sig_FwUploadedMatches();
        break;
    case DFU::Verification::differs:
    case DFU::Verification::read_failed:
        qDebug() << "Uploaded FW does not match";
        emit sig_FwUploadedDiffers();
        break;
    case DFU::Verification::cancelled:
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
    connect(this, &SM_A::sig_FwUploading, trace(QStringLiteral("FwUploading"), 0));
    connect(this, &SM_A::sig_FwUploadedDiffers, trace(QStringLiteral("FwUploadedDiffers"), 0));
    connect(this, &SM_A::sig_FwUploadedMatches, trace(QStringLiteral("FwUploadedMatches"), 0));
}
