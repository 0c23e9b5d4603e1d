// WorkerControl: commands, stop, the running download and its outcome, pacing and the wake-up, each under the one lock.
#include "sm/worker_control.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutexLocker>

#include <algorithm>

namespace {

// The pacing's clock: monotonic, so that a change of the wall clock changes no pause.
qint64 monotonic_ms()
{
    return QDeadlineTimer::current().deadline();
}

} // namespace

void WorkerControl::set_command(int command, quint64 connection)
{
    QMutexLocker lock(&mutex_);
    command_ = command;
    command_connection_ = connection;
    // The worker may be pausing with the device known: it takes the command up at once.
    wake_up_.wakeAll();
}

void WorkerControl::set_command_for_current_connection(int command)
{
    QMutexLocker lock(&mutex_);
    command_ = command;
    command_connection_ = current_connection_;
    wake_up_.wakeAll();
}

int WorkerControl::command() const
{
    QMutexLocker lock(&mutex_);
    return command_;
}

bool WorkerControl::request_stop()
{
    QMutexLocker lock(&mutex_);
    stopping_ = true;
    wake_up_.wakeAll();
    return downloading_;
}

bool WorkerControl::stopping() const
{
    QMutexLocker lock(&mutex_);
    return stopping_;
}

bool WorkerControl::downloading() const
{
    QMutexLocker lock(&mutex_);
    return downloading_;
}

void WorkerControl::use_hotplug_events()
{
    QMutexLocker lock(&mutex_);
    pacing_.use_events();
}

void WorkerControl::hotplug_event()
{
    QMutexLocker lock(&mutex_);
    // Events that come while a scan is already due change nothing: in a storm the
    // worker is woken once per scan, not once per event.
    const bool was_due = pacing_.scan_due();
    pacing_.note_event();
    if (!was_due && pacing_.scan_due())
        wake_up_.wakeAll();
}

bool WorkerControl::hotplug_events_ended()
{
    QMutexLocker lock(&mutex_);
    const bool were_used = pacing_.stop_using_events();
    wake_up_.wakeAll();
    return were_used;
}

bool WorkerControl::pause(int cadence_ms, ScanPacing::Wait wait, bool wake_for_command, qint64 at_most_ms)
{
    QElapsedTimer paused;
    paused.start();
    QMutexLocker lock(&mutex_);
    while (!stopping_ && !(wake_for_command && command_ != no_command)) {
        // Asked again after every wake-up: an event ends a wait for a plug as soon as the
        // storm pacing allows (at once, unless events come in a storm), and events that
        // end bring the fixed pause back.
        const qint64 elapsed_ms = paused.elapsed();
        qint64 left_ms = pacing_.pause_left_ms(elapsed_ms, monotonic_ms(), cadence_ms, wait, safety_net_pause_ms_);
        if (at_most_ms >= 0)
            left_ms = std::min(left_ms, at_most_ms - elapsed_ms);
        if (left_ms <= 0)
            break;
        wake_up_.wait(&mutex_, QDeadlineTimer(left_ms));
    }
    return !stopping_;
}

void WorkerControl::scan_started()
{
    QMutexLocker lock(&mutex_);
    pacing_.scan_started(monotonic_ms());
}

bool WorkerControl::scan_finished(QStringList const& serials, bool listing_failed, qint64 now_ms)
{
    QMutexLocker lock(&mutex_);
    return pacing_.scan_finished(serials, listing_failed, now_ms);
}

void WorkerControl::begin_connection(quint64 number)
{
    QMutexLocker lock(&mutex_);
    current_connection_ = number;
}

int WorkerControl::end_connection()
{
    QMutexLocker lock(&mutex_);
    const int discarded = command_;
    command_ = no_command;
    current_connection_ = 0;
    return discarded;
}

int WorkerControl::take_command(bool* for_current_connection)
{
    QMutexLocker lock(&mutex_);
    const int taken = command_;
    command_ = no_command;
    *for_current_connection = current_connection_ != 0 && command_connection_ == current_connection_;
    return taken;
}

bool WorkerControl::force_end_download()
{
    QMutexLocker lock(&mutex_);
    if (!downloading_)
        return false;
    write_guard_.request_end();
    return true;
}

bool WorkerControl::write_failure_outstanding() const
{
    QMutexLocker lock(&mutex_);
    return failure_outstanding_;
}

bool WorkerControl::begin_download()
{
    QMutexLocker lock(&mutex_);
    if (stopping_)
        return false;
    write_guard_.rearm();
    downloading_ = true;
    failure_outstanding_ = false;
    return true;
}

void WorkerControl::end_download(bool written)
{
    QMutexLocker lock(&mutex_);
    downloading_ = false;
    failure_outstanding_ = !written;
}

void WorkerControl::write_failure_over()
{
    QMutexLocker lock(&mutex_);
    failure_outstanding_ = false;
}
