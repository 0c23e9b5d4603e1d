// WindowApp: the window's program as one object made in main: its engine, windows, presenter, worker and flow, started and ended in a fixed order.
#pragma once

#include "app/command_line.h"
#include "gui/settings.h"
#include "sm/engine.h"

#include <QPointer>

#include <memory>

class LogWindow;
class MainWindow;
class Presenter;
class ProgramEnd;
class QApplication;
class SM_A;
class SM_B;

class WindowApp {
public:
    explicit WindowApp(QApplication& app);
    ~WindowApp();
    WindowApp(WindowApp const&) = delete;
    WindowApp& operator=(WindowApp const&) = delete;

    // The start-up sequence, in its fixed order.
    void GUI_init();
    // The shutdown sequence after the event loop returned `exec_result`: the exit status.
    int GUI_cleanup(int exec_result);

    bool have_service_build() const { return false; }

    // What start-up made, for the wiring's tests; null before GUI_init and where start-up failed.
    MainWindow* main_window() const;
    Presenter* presenter() const;
    SM_A* worker() const { return worker_.get(); }
    SM_B* flow() const { return flow_.get(); }
    int startup_failure_status() const { return startup_failure_status_; }

private:
    // Starts polling: the flow first, whose start starts the worker.
    void start_machines();
    // Says why the tool cannot work, in the window and in the log; no device is polled.
    void cannot_work(StartProblem const& problem);

    QApplication& app_;
    Engine engine_;
    WindowOptions options_;
    Settings::Settings settings_;
    // Lives until the process ends: the message handler may write through it to the last.
    LogWindow* log_window_ = nullptr;
    // Lives until the process ends, as windows do; the presenter and the program's end are its children.
    QPointer<MainWindow> main_window_;
    QPointer<Presenter> presenter_;
    QPointer<ProgramEnd> program_end_;
    std::unique_ptr<SM_A> worker_;
    std::unique_ptr<SM_B> flow_;
    // Non-zero when start-up could not complete: the window then only says why, no device
    // is polled, and the program ends with this status when the window is closed.
    int startup_failure_status_ = 0;
};
