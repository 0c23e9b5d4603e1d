// WorkerControl: everything the device worker shares with the thread that commands it, under one lock.
#pragma once

#include "dfu/writing_child.h"
#include "sm/scan_pacing.h"

#include <QMutex>
#include <QStringList>
#include <QWaitCondition>
#include <QtGlobal>

// The worker thread runs devices; another thread (the window's, the command line's main
// thread) gives it commands, asks it to stop, and hands on hotplug events. This is all
// they share, and the one place that decides what may happen when they meet:
//
// - a stop request and the start of a download are decided under one lock: once
//   request_stop() has answered that no download runs, none will start (begin_download()
//   refuses), and a download that began before it is finished, never cut short by the
//   stop (only force_end_download() or the write guard's silence limit end it);
// - whether a failed write still stands is decided in the same locked step that ends
//   the download (end_download()), so that a stop request sees either a download
//   running or its outcome, never a moment between the two;
// - a command belongs to the connection it was given for, and never outlives it;
// - every change the worker may be waiting for wakes it at once; in a storm of hotplug
//   events, once per scan, not once per event, and the scans paced (see ScanPacing).
//
// Commands are the worker's own numbers; 0 is none. The lock is held only for single
// reads and writes and while pausing, never across a device operation or a signal.
class WorkerControl {
public:
    static constexpr int no_command = 0;

    // Commanding side, any thread.

    // A command for connection `connection`: carried out only while that connection lasts.
    void set_command(int command, quint64 connection);
    // A command for whatever connection the worker last began.
    void set_command_for_current_connection(int command);
    int command() const;
    // Asks the worker to stop: true when a download is running, which is then finished
    // first; false means that no download runs and none will start.
    bool request_stop();
    bool stopping() const;
    bool downloading() const;
    // Ends the running download at once, leaving the device without working firmware;
    // false when none runs. Only for a user who insists.
    bool force_end_download();
    // Whether the last download failed, and neither has its device gone since nor has
    // another download started: the device may be left without working firmware.
    bool write_failure_outstanding() const;
    void use_hotplug_events();
    void hotplug_event();
    // No more events will come; true when they were relied on until now.
    bool hotplug_events_ended();

    // Worker side.

    // Waits for the pause that the pacing gives `cadence_ms` and what the pause waits for
    // (longer while hotplug events are relied on and it waits for a plug, which an event
    // then ends at once, or in a storm of events as soon as the storm pacing allows), but
    // never longer than `at_most_ms` when that is not negative; ends at once when a stop
    // is requested or, with `wake_for_command`, a command is pending. False when stopping.
    bool pause(int cadence_ms, ScanPacing::Wait wait, bool wake_for_command, qint64 at_most_ms = -1);
    void scan_started();
    // True when this scan shows that hotplug events are being missed; a listing that
    // failed takes no part in that judgement.
    bool scan_finished(QStringList const& serials, bool listing_failed, qint64 now_ms);
    // A device was read and announced as connection `number`.
    void begin_connection(quint64 number);
    // The connection ended: its pending command is dropped and returned.
    int end_connection();
    // Takes the pending command; tells whether it was given for the current connection.
    int take_command(bool* for_current_connection);
    // Marks a download as running unless a stop came first; false: do not write. A new
    // download decides anew what the device holds: an earlier failure no longer stands,
    // and an earlier request to end a download does not carry over.
    bool begin_download();
    // The download ended, having written the whole image or not; in the same step, a
    // failure starts to stand.
    void end_download(bool written);
    // The device of the failed write has gone, or another took its place.
    void write_failure_over();
    // Handed to the link's download: ends it when it falls silent or when forced to end.
    DFU::WriteGuard* write_guard() { return &write_guard_; }

    // Set up before the worker runs.

    // A download that prints nothing for this long is ended (read once at start-up).
    void set_download_silence_limit_ms(int ms) { write_guard_.set_silence_limit_ms(ms); }
    // The longest wait for a plug while hotplug events are relied on.
    void set_safety_net_pause_ms(int ms) { safety_net_pause_ms_ = ms; }

private:
    mutable QMutex mutex_;
    QWaitCondition wake_up_;
    int command_ = no_command;
    quint64 command_connection_ = 0;
    quint64 current_connection_ = 0;
    bool stopping_ = false;
    bool downloading_ = false;
    bool failure_outstanding_ = false;
    ScanPacing pacing_;
    int safety_net_pause_ms_ = ScanPacing::safety_net_pause_ms;
    // Its end request is made under the lock, and re-armed under it when a download begins;
    // the runner reads it (and its silence limit) while the download runs.
    DFU::WriteGuard write_guard_;
};
