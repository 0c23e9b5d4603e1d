// The application-wide objects through which the parts of the program reach each other.
#pragma once

#include <QPointer>

class MainWindow;
class Presenter;
class SM_A;
class SM_B;
namespace Settings {
struct Settings;
}

extern QPointer<MainWindow> mainWindow;
// Decides what the main window says; owned by the main window.
extern QPointer<Presenter> presenter;
extern SM_A* sm_A;
extern SM_B* sm_B;
extern Settings::Settings settings;
