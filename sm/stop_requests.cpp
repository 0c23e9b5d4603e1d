// StopRequests: the stop, the write finished first, and the third Ctrl-C that insists.
#include "sm/stop_requests.h"

#include "dfu/device_link.h"
#include "sm/worker_control.h"

#include <csignal>

StopRequests::Answer StopRequests::request(int signal_number, qint64 now_ms)
{
    // The stop is requested and reads are cancelled before any test, so listings and reads end at
    // once even while a write is being finished.
    const bool writing = control_.request_stop();
    link_.cancel_reads();
    if (!writing)
        return Answer::stopped;
    if (forced_)
        return Answer::still_finishing_write;
    const bool first = !write_seen_;
    write_seen_ = true;
    // Because of the short-circuit, only a SIGINT is recorded by insists; if force_end_download
    // refuses, the request is answered as an ordinary one.
    if (signal_number == SIGINT && insists(now_ms) && control_.force_end_download()) {
        forced_ = true;
        return Answer::write_ended_by_force;
    }
    return first ? Answer::finishing_write : Answer::still_finishing_write;
}

bool StopRequests::insists(qint64 now_ms)
{
    interrupt_times_ms_.append(now_ms);
    if (interrupt_times_ms_.size() < insisting_interrupts)
        return false;
    // Compares with the third-newest time: SIGINTs at 1000, 3000 and 5500 ms span 4500 ms, within
    // 5000, so they insist.
    return now_ms - interrupt_times_ms_.at(interrupt_times_ms_.size() - insisting_interrupts)
           <= insisting_interrupts_within_ms;
}
