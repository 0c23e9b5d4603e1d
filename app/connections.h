// Wiring of the upgrade flow machine, the worker, the presenter, the main window and the log window.
#pragma once

class MainWindow;
class Presenter;
class ProgramEnd;
class QApplication;

// The presenter of `window`, set up with the layout's words and the carried firmware.
Presenter* make_presenter(MainWindow* window);
// Needs mainWindow, presenter, sm_A and sm_B. Returns the object that ends the program on
// request, which lives as long as the main window.
ProgramEnd* add_connections(QApplication* app);
