// SM_A: the device worker thread that polls for a DFU device, reads it and carries out download and verification.
#pragma once

#include "dfu/device_info.h"
#include "dfu/device_link.h"
#include "sm/device_info_metatype.h"
#include "sm/stop_requests.h"
#include "sm/upgrade_session.h"
#include "sm/worker_control.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>

class SM_A : public QThread {
    Q_OBJECT

public:
    enum Command : int { None = 0, Download = 1, UploadVerify = 2 };
    Q_ENUM(Command)

    // A worker over `link`, which outlives it; the download writes `image`, judged by its identity.
    SM_A(DFU::DeviceLink& link, UpgradeImage image, QObject* parent);
    // A worker over a link of its own, which it keeps until it is deleted.
    SM_A(std::unique_ptr<DFU::DeviceLink> link, UpgradeImage image, QObject* parent);
    ~SM_A() override;

    // A command given without a connection number is meant for the device that the
    // worker last reported connected; with a number, for that connection only. The
    // worker carries a command out only while that connection lasts.
    void set_command(Command command);
    void set_command(Command command, quint64 connection_number);
    Command get_command();

    // Ends the loop soon from every step; ends hanging read-only dfu-util runs, but
    // lets a running download finish. Returns whether a download is running: if not,
    // none will start any more (see WorkerControl).
    bool do_stop();
    // The same for a request that came as `signal_number` (0: a key or a closed window),
    // answered by the rule that both front ends follow (see StopRequests): the third
    // SIGINT within 5 s of a write ends it by force.
    StopRequests::Answer request_stop(int signal_number);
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
    void set_download_silence_limit_ms(int ms);
    // How long a written device is waited for before it is told as not verified and other
    // devices are served again (set before the thread starts).
    int return_wait_limit_ms = 60000;
    // The longest wait for a plug while hotplug events are relied on (set before the thread
    // starts; tests shorten it).
    void set_safety_net_pause_ms(int ms);

    void enable_debug_output();

    // Hotplug: once told that USB add/remove/change events will be delivered, the worker
    // waits for a plug with a safety-net poll, which an event ends at once (only a storm of
    // events is paced, see ScanPacing); retries keep the fixed pauses. Without events, or once they are found missing,
    // it keeps its fixed pauses throughout. Callable from any thread.
    void use_hotplug_events();
    void hotplug_event();
    void hotplug_events_ended();

    // Runs the steps in the calling thread until a stop; run() does this in the worker's
    // own thread. With a scripted link, tests follow the steps one by one.
    void run_steps();

    // Pauses of the loop: before a rescan, and between polls of a known device (written
    // before the thread starts).
    int rescan_delay_ms = 200;
    int poll_interval_ms = 200;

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
    // The written device is being waited for (after the write, and again after a read-back
    // that could not be made): its serial.
    void sig_WaitingForWrittenDevice(QString serial);
    // While the written device `serial` is waited for, these devices are listed instead of
    // it (told when that changes; empty once none is). None of them is read back in its place.
    void sig_OthersWhileWaiting(QString serial, QStringList others);
    // The written device is back and was read: its record and its new connection number.
    // Its read-back follows at once, without a command.
    void sig_WrittenDeviceBack(DFU::DeviceInfo info, quint64 connection_number);
    // The written device did not come back within the limit: it was written, not verified.
    // Other devices are served again; it is read back for its write if it comes back later.
    void sig_WrittenDeviceNotBack(QString serial);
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
    // Follows the device of a failed write in every listing until it has gone.
    void follow_failed_write(DFU::ScanResult const& listed);

    // The upgrade sequence's reports, told as the worker's signals.
    class Reports : public UpgradeObserver {
    public:
        explicit Reports(SM_A* worker) : worker_(worker) {}
        void entered(QString const& serial, Phase phase, int wait_ms) override;
        void progress(QString const& serial, Phase phase, int percent) override;
        void write_ended(QString const& serial, bool written) override;
        void others_while_waiting(QString const& serial, QStringList const& others) override;
        void returned(UpgradeDevice const& device) override;
        void finished(UpgradeOutcome const& outcome) override;

    private:
        SM_A* worker_;
    };

    std::unique_ptr<DFU::DeviceLink> owned_link;
    DFU::DeviceLink* link = nullptr;
    // What the worker shares with the commanding thread, the running download's guard
    // and whether its failure still stands among it.
    WorkerControl control;
    Reports reports{this};
    // The one upgrade sequence, run in the worker's thread.
    UpgradeSession session;
    // How a request to stop treats the write under way.
    StopRequests stop_requests;

    // Only the worker thread touches these.
    DFU::DeviceInfo device_info;
    // The device the worker read last, as the sequence works it.
    UpgradeDevice current_device;
    QString current_serial;
    // The very first pass of the loop scans without the rescan delay.
    bool first_pass_done = false;
    quint64 last_connection_number = 0;
    DFU::DeviceProblem reported_problem = DFU::DeviceProblem::none;
    // What the pause of the next A1 waits for, set by the step that leads to A0.
    ScanPacing::Wait rescan_wait = ScanPacing::Wait::plug;
    // Repeat flag of the signal that the debug trace logged last; the trace runs in the
    // emitting thread.
    std::atomic<int> last_trace_flag{0};
    // The device whose write failed last, until it goes; and whether a listing has shown
    // it since (one that vanished mid-write is told about until it is back and gone again).
    QString failed_write_serial;
    bool failed_write_device_listed = false;
};
