// Wiring of the upgrade flow machine, the worker, the presenter, the main window and the log window.
#pragma once

class MainWindow;
class Presenter;
class QApplication;

// The presenter of `window`, set up with the layout's words and the carried firmware.
Presenter* make_presenter(MainWindow* window);
// Needs mainWindow, presenter, sm_A and sm_B.
void add_connections(QApplication* app);
