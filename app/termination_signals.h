// SIGINT, SIGTERM and SIGHUP end the program in order, as closing the window does.
#pragma once

#include <functional>

// Routes SIGINT, SIGTERM and SIGHUP into the event loop, which hands each, by number, to
// `on_signal`, so that shutdown runs and the working directory is removed. The handlers
// themselves are in place from static initialisation on; this connects them to the loop.
// A first signal that arrives before the event loop runs waits for it (standard error
// says so); a second one ends the program at once, removing the working directory. Signals that arrive during
// shutdown are absorbed: they cannot cut it short.
void install_termination_signal_handlers(std::function<void(int signal_number)> on_signal);
