// SIGINT and SIGTERM end the program in order, as closing the window does.
#pragma once

// Routes SIGINT and SIGTERM into the event loop, which then ends normally (after a running
// download), so that shutdown runs and the working directory is removed. The handlers
// themselves are in place from static initialisation on; this connects them to the loop.
// Signals that arrive during shutdown are absorbed: they cannot cut it short.
void install_termination_signal_handlers();
