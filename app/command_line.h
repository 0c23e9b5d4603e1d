// The command-line switches: simulator on or off, log window on; the help and version options.
#pragma once

class QCoreApplication;

// What the window's command line asks for.
struct WindowOptions {
    // -s / -S: the simulated dfu-util instead of the real one.
    bool use_simulator = false;
    // -l: log messages go to the log window as well.
    bool use_log_window = false;
};

// Reads the command line of `app`; -h/--help and -v/--version answer and end the process.
WindowOptions parse_arguments(QCoreApplication* app);

// --help, --version and an option the tool does not know need no window: they are
// answered here, by an application object that needs no display, and the process ends.
// Returns only when the window is to be started.
void answer_without_window(int argc, char** argv);
