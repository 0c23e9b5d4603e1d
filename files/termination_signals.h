// SIGINT, SIGTERM and SIGHUP end the program in order, so that its working directory goes with it; both front ends use this.
#pragma once

#include <QString>
#include <QtGlobal>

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

// The working directory that a program ending at once from a signal handler removes;
// empty: none (any longer). Called by the working directory's owner, from the main thread.
void remove_at_sudden_end(QString const& path);
// Removes that directory now, with async-signal-safe calls only, for a program about to
// end without running its destructors.
void end_at_once_removing_working_directory();

// What standard error is told at a signal before the event loop runs, from now on in the
// language whose translators the front end has installed; the handlers start in English.
// Called once, from the main thread.
void say_termination_signal_lines_translated();
