// SIGINT, SIGTERM and SIGHUP end the program in order, so that its working directory goes with it; both front ends use this.
#pragma once

#include <QtGlobal>
#include <QVector>

#include <functional>

// Routes SIGINT, SIGTERM and SIGHUP into the event loop of the calling (main) thread,
// which hands each, by number, to `on_signal`, so that the program ends in order (after a
// running download) and the working directory is removed. The handlers themselves are in
// place from static initialisation on, with SIGPIPE ignored; this connects them to the
// loop. A first signal that arrives before the event loop runs waits for it (standard
// error says so); a second one ends the program at once, removing the working directory.
// What a signal during shutdown does is up to `on_signal`: it must not cut shutdown short.
// Before the handlers, standard input, output and error are opened on /dev/null where
// they are closed, so that nothing the program opens later takes their place.
void install_termination_signal_handlers(std::function<void(int signal_number)> on_signal);

// What standard error is told at a signal before the event loop runs, from now on in the
// language whose translators the front end has installed; the handlers start in English.
// Called once, from the main thread.
void say_termination_signal_lines_translated();

// Ctrl-C pressed this many times within this long, while a write is being finished, ends
// the write by force: the user at the terminal insists.
constexpr int insisting_interrupts = 3;
constexpr qint64 insisting_interrupts_within_ms = 5000;

// Counts the SIGINTs that a front end receives while it finishes a write.
class InsistentInterrupts {
public:
    // One more SIGINT now (a monotonic time in ms); true when it is the third within the limit.
    bool note(qint64 now_ms)
    {
        times_ms_.append(now_ms);
        if (times_ms_.size() < insisting_interrupts)
            return false;
        return now_ms - times_ms_.at(times_ms_.size() - insisting_interrupts) <= insisting_interrupts_within_ms;
    }

private:
    QVector<qint64> times_ms_;
};
