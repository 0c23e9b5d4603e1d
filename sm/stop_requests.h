// StopRequests: what a request to stop does to the work under way, the one rule both front ends follow.
#pragma once

#include <QtGlobal>
#include <QVector>

namespace DFU {
class DeviceLink;
}
class WorkerControl;

// Ctrl-C pressed this many times within this long, while a write is being finished, ends
// the write by force: the user at the terminal insists.
constexpr int insisting_interrupts = 3;
constexpr qint64 insisting_interrupts_within_ms = 5000;

// A request to stop (a signal, a key, a closed window) stops the work: listings and reads
// end at once and nothing new starts. A write under way is finished, never cut short by
// the stop, except when the user insists: the third SIGINT within 5 s of a write ends it
// by force, leaving the device without working firmware until an upgrade succeeds.
class StopRequests {
public:
    enum class Answer {
        // Nothing was being written: the work has stopped, or stops at its next step.
        stopped,
        // The first request that found a write under way: it is finished first.
        finishing_write,
        // A later request while that write is still being finished.
        still_finishing_write,
        // The request that insisted: the write has been ended by force.
        write_ended_by_force,
    };

    StopRequests(WorkerControl& control, DFU::DeviceLink& link) : control_(control), link_(link) {}

    // A request to stop, now (a monotonic time in ms); `signal_number` is the signal that
    // carried it, 0 for a key or a closed window.
    Answer request(int signal_number, qint64 now_ms);

private:
    // One more SIGINT now; true when it is the third within the limit.
    bool insists(qint64 now_ms);

    WorkerControl& control_;
    DFU::DeviceLink& link_;
    bool write_seen_ = false;
    bool forced_ = false;
    QVector<qint64> interrupt_times_ms_;
};
