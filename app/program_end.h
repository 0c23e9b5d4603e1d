// Ending the program on request (Q, Escape, window close, SIGINT, SIGTERM, SIGHUP) without cutting a firmware download short, and telling how it ended.
#pragma once

#include <QObject>
#include <QPointer>

class MainWindow;
class Presenter;
class QMessageBox;
class SM_A;
class SM_B;

// What a request to stop leads to:
// - no download running: Q and Escape stop the machines and the worker, and the window
//   stays, saying so; closing the window or a signal ends the program at once, with
//   status 1 and a line on standard error while the last write's failure stands (its
//   device neither gone nor written since);
// - during a download: the program waits for the write, with the window answering.
//   Written: it ends with status 0. Failed: the window stays and says so, and the next
//   request ends the program with status 1 and a line on standard error;
// - a further request during that download asks whether to abort the write; three
//   SIGINT within 5 s (Ctrl-C in a terminal) abort it without asking. An aborted write
//   ends the program with status 1 and a line on standard error;
// - a written device that has not come back to be verified when the program ends is said
//   on standard error (the log says it too).
class ProgramEnd : public QObject {
    Q_OBJECT

public:
    // Follows `worker` and `flow`, and lives as long as `window`, whose close requests it
    // takes over; `presenter` is told how the stop goes.
    ProgramEnd(MainWindow* window, SM_A* worker, SM_B* flow, Presenter* presenter);

    // Q and Escape.
    void stop_keys();
    // SIGINT, SIGTERM or SIGHUP.
    void termination_signal(int signal_number);
    // The window's close request; false: the window stays open.
    bool close_requested();

    // The status the program asked to end with.
    int exit_status() const { return exit_status_; }

private:
    enum class Phase { running, stopped, finishing, telling_failure, ending };

    // Stops the flow and the worker; true when a download runs, which then ends by itself.
    bool stop_machines();
    void finish_download_then_end();
    void further_request_during_download();
    void ask_whether_to_abort();
    void abort_download(QString const& stderr_line);
    void worker_ended();
    bool write_failure_outstanding() const;
    void end_with_no_download();
    void end_program(int status, QString const& stderr_line = QString());

    QPointer<MainWindow> window_;
    SM_A* worker_;
    SM_B* flow_;
    QPointer<Presenter> presenter_;
    Phase phase_ = Phase::running;
    // Said on standard error when the program ends after an aborted write.
    QString abort_line_;
    bool aborted_ = false;
    QPointer<QMessageBox> question_;
    int exit_status_ = 0;
};
