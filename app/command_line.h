// The command-line switches: simulator on or off, log window on; the help and version options.
#pragma once

class QCoreApplication;

void parse_arguments(QCoreApplication* app);

// --help, --version and an option the tool does not know need no window: they are
// answered here, by an application object that needs no display, and the process ends.
// Returns only when the window is to be started.
void answer_without_window(int argc, char** argv);

// Whether log messages go to the log window as well (option -l).
extern bool use_log_window;
