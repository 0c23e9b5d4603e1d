// SIGINT and SIGTERM end the program in order, so that its working directory goes with it; both front ends use this.
#pragma once

#include <functional>

// Routes SIGINT and SIGTERM into the event loop of the calling (main) thread, where
// `on_signal` then runs for each batch of them, so that the program ends in order (after
// a running download) and the working directory is removed. The handlers themselves are
// in place from static initialisation on; this connects them to the loop. Signals that
// arrive before it wait and are handed on once the loop runs.
void install_termination_signal_handlers(std::function<void()> on_signal);
