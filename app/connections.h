// Wiring of the upgrade flow machine, the worker, the presenter, the main window and the log window.
#pragma once

#include "gui/settings.h"

class LogWindow;
class MainWindow;
class Presenter;
class ProgramEnd;
class QApplication;
class SM_A;
class SM_B;

// What the wiring connects; every part exists when it is made.
struct WindowParts {
    QApplication* app = nullptr;
    MainWindow* window = nullptr;
    LogWindow* log_window = nullptr;
    Presenter* presenter = nullptr;
    SM_A* worker = nullptr;
    SM_B* flow = nullptr;
};

// The presenter of `window`, set up with the layout's words, the carried firmware and how
// long a written device is waited for.
Presenter* make_presenter(MainWindow* window, Settings::Settings const& settings, int return_limit_ms);
// Returns the object that ends the program on request, which lives as long as the main window.
ProgramEnd* add_connections(WindowParts const& parts);
