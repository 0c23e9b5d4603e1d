// SM_A: the device worker thread that polls for a DFU device, reads it and carries out download and verification.
#pragma once

#include "dfu/device_info.h"
#include "dfu/writing_child.h"
#include "sm/device_info_metatype.h"
#include "sm/scan_pacing.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>
#include <QWaitCondition>

class SM_A : public QThread {
    Q_OBJECT

public:
    enum Command : int { None = 0, Download = 1, UploadVerify = 2 };
    Q_ENUM(Command)

    SM_A(QString dfu_file, QString bin_file, QString uploaded_file, QObject* parent);
    ~SM_A() override;

    // A command given without a connection number is meant for the device that the
    // worker last reported connected; with a number, for that connection only. The
    // worker carries a command out only while that connection lasts.
    void set_command(Command command);
    void set_command(Command command, quint64 connection_number);
    Command get_command();

    // Ends the loop soon from every step; ends hanging read-only dfu-util runs, but
    // lets a running download finish. Returns whether a download is running: if not,
    // none will start any more, since the worker checks the stop request under the same
    // lock when it is about to start one.
    bool do_stop();
    bool is_stopping();
    // Whether the worker is writing firmware to a device: the one answer to that question.
    bool download_running();
    // Ends the running download at once, leaving the device without working firmware;
    // false when none runs. Only for a user who insists.
    bool force_end_download();
    // Whether the last download failed, and neither has its device gone since nor has
    // another download started: the device may be left without working firmware. Set in
    // the same step that ends the download, so a stop request sees one or the other.
    bool write_failure_outstanding();
    // A download that prints nothing for this long is ended (set before the thread starts).
    void set_download_silence_limit_ms(int ms) { write_guard.set_silence_limit_ms(ms); }

    void enable_debug_output();

    // Hotplug: once told that USB add/remove/change events will be delivered, the worker
    // waits for a plug with a safety-net poll, which an event ends once the fixed pause is
    // over; retries keep the fixed pauses. Without events, or once they are found missing,
    // it keeps its fixed pauses throughout. Callable from any thread.
    void use_hotplug_events();
    void hotplug_event();
    void hotplug_events_ended();

    DFU::DeviceInfo device_info;
    QString dfu_file;
    QString bin_file;
    QString uploaded_file;
    QString current_serial;
    Command command = None;
    int rescan_delay_ms = 200;
    int poll_interval_ms = 200;
    // Longest wait for a plug while hotplug events are relied on (set before the thread starts).
    int safety_net_pause_ms = ScanPacing::safety_net_pause_ms;
    bool stopping = false;
    QMutex mutex;
    // A service build may upgrade a device with a blank OTP area (set before the thread starts).
    bool service_build = false;

signals:
    void sig_NoDevConn();
    // `info` is a copy of what was read from the device, taken when the signal is
    // emitted, so a receiver in another thread sees exactly this device's record even
    // if the worker is already reading the next one. `connection_number` names this
    // connection of this device (see set_command).
    void sig_DevConn(DFU::DeviceInfo info, quint64 connection_number);
    void sig_scanning();
    void sig_readingInfo();
    void sig_DeviceError(QString message);
    void sig_FwDownloading();
    // How far the running download or read-back has come, 0 to 100, never going back;
    // emitted only where dfu-util prints its progress.
    void sig_progress(int percent);
    // A device is there but cannot be used (a DFU::DeviceProblem, as int); emitted when
    // that changes, with DFU::DeviceProblem::none once it is over.
    void sig_DeviceProblem(int problem);
    void sig_FwDownloaded();
    // The download that just ended did not write the whole image (it failed, fell silent
    // or was ended): the device will not start normally until an upgrade succeeds.
    // Emitted before sig_FwDownloaded.
    void sig_FwWriteFailed();
    // The device of that failed write has gone (or another took its place).
    void sig_FwWriteFailureOver();
    void sig_FwUploading();
    void sig_FwUploadedDiffers();
    void sig_FwUploadedMatches();
    void sig_A0_entered();
    void sig_A1_entered();
    void sig_A2_entered();
    void sig_A4_entered();
    void sig_A5_entered();
    void sig_A6_entered();
    void sig_A7_entered();

protected:
    void run() override;

private:
    enum class Step { A0, A1, A2, A4, A5, A6, A7, End };

    Step step_A0();
    Step step_A1();
    Step step_A2();
    Step step_A4();
    Step step_A5();
    Step step_A6();
    Step step_A7();

    // Scans, and tells when what keeps a device from being used changes.
    DFU::ScanResult scan();
    void report_problem(DFU::DeviceProblem problem);
    enum class Wake { ForScan, ForScanOrCommand };
    // Sleeps for the pause that the pacing asks for `cadence_ms` and what the pause waits
    // for (longer while hotplug events are relied on and it waits for a plug), ending at
    // once when a stop is requested or, with ForScanOrCommand, a command is pending;
    // false when stopping.
    bool pause_unless_stopping(int cadence_ms, ScanPacing::Wait wait, Wake wake = Wake::ForScan);
    // One listing, with the hotplug bookkeeping around it.
    DFU::ScanResult run_scan();
    // Ends the current connection and drops its pending command, which it returns.
    Command end_connection();
    // Logs a command that will not be carried out and tells the flow what became of it.
    void report_discarded(Command discarded, char const* reason);
    // Takes the pending command and tells whether it was given for the current connection.
    Command take_command(bool* for_current_connection);
    // Marks the download as running unless a stop came first; false: do not write.
    bool begin_download();
    void end_download(bool written);
    // Follows the device of a failed write in every listing until it has gone.
    void follow_failed_write(DFU::ScanResult const& listed);

    // Guarded by `mutex`, like `command` and `stopping`.
    QWaitCondition wake_up;
    quint64 command_connection = 0;
    quint64 current_connection = 0;
    bool downloading = false;
    bool failure_outstanding = false;
    ScanPacing pacing;
    // Ends a download that falls silent, or that the user insists on ending.
    DFU::WriteGuard write_guard;

    // Only the worker thread touches these.
    quint64 last_connection_number = 0;
    DFU::DeviceProblem reported_problem = DFU::DeviceProblem::none;
    // What the pause of the next A1 waits for, set by the step that leads to A0.
    ScanPacing::Wait rescan_wait = ScanPacing::Wait::plug;
    // The device whose write failed last, until it goes; and whether a listing has shown
    // it since (one that vanished mid-write is told about until it is back and gone again).
    QString failed_write_serial;
    bool failed_write_device_listed = false;
};
