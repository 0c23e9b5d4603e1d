// Ending the program on request: stopping the machines, waiting for a running download without blocking the window, and ending truthfully.
#include "app/program_end.h"

#include "app/app_objects.h"
#include "gui/main_window.h"
#include "present/presenter.h"
#include "present/words.h"
#include "sm/sm_a.h"
#include "sm/sm_b.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>

#include <csignal>
#include <cstdio>

namespace {

// How long the Q/Escape stop waits for the worker before it is terminated; the worker
// ends within a poll of its runner, so this is a last resort.
constexpr unsigned long worker_stop_wait_ms = 1000;
// Exit status of a program that ends leaving a device without working firmware.
constexpr int exit_status_write_failed = 1;

void say_on_stderr(QString const& line)
{
    std::fprintf(stderr, "%s\n", qPrintable(line));
    std::fflush(stderr);
}

MainWindow* main_window()
{
    return mainWindow.data();
}

class CloseRequests : public QObject {
public:
    CloseRequests(QObject* watched, ProgramEnd* end) : QObject(watched), end_(end) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close && end_ && !end_->close_requested()) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<ProgramEnd> end_;
};

} // namespace

ProgramEnd::ProgramEnd(QWidget* window) : QObject(window), window_(window)
{
    window->installEventFilter(new CloseRequests(window, this));
}

bool ProgramEnd::write_failure_outstanding() const
{
    return sm_A && sm_A->write_failure_outstanding();
}

void ProgramEnd::end_with_no_download()
{
    // A device whose write failed may be left without working firmware: the end says so.
    if (write_failure_outstanding())
        end_program(exit_status_write_failed, Words::stderr_write_failed());
    else
        end_program(0);
}

bool ProgramEnd::stop_machines()
{
    if (sm_B && sm_B->isRunning())
        sm_B->stop();
    return sm_A && sm_A->do_stop();
}

void ProgramEnd::stop_keys()
{
    qInfo() << "Trying to stop sm_A";
    switch (phase_) {
    case Phase::finishing:
        further_request_during_download();
        return;
    case Phase::telling_failure:
        end_program(exit_status_write_failed, Words::stderr_write_failed());
        return;
    case Phase::stopped:
    case Phase::ending:
        return;
    case Phase::running:
        break;
    }
    if (!sm_A)
        return;
    if (stop_machines()) {
        finish_download_then_end();
        return;
    }
    // No download runs, and none can start after the stop request: ending the thread
    // cannot cut a write short.
    if (!sm_A->wait(worker_stop_wait_ms)) {
        qWarning() << "Oops, SM_A not dead yet";
        sm_A->terminate();
        sm_A->wait();
    }
    phase_ = Phase::stopped;
    if (MainWindow* window = main_window())
        window->stopOffering();
    if (presenter)
        presenter->stopped();
}

bool ProgramEnd::close_requested()
{
    switch (phase_) {
    case Phase::finishing:
        further_request_during_download();
        return false;
    case Phase::telling_failure:
        end_program(exit_status_write_failed, Words::stderr_write_failed());
        return true;
    case Phase::ending:
        return true;
    case Phase::running:
    case Phase::stopped:
        break;
    }
    if (stop_machines()) {
        finish_download_then_end();
        return false;
    }
    end_with_no_download();
    return true;
}

void ProgramEnd::termination_signal(int signal_number)
{
    if (phase_ == Phase::finishing && signal_number == SIGINT && interrupt_insists()) {
        abort_download(Words::stderr_third_interrupt());
        return;
    }
    if (phase_ == Phase::running || phase_ == Phase::stopped) {
        if (stop_machines()) {
            if (signal_number == SIGINT)
                interrupt_insists();
            finish_download_then_end();
        } else {
            end_with_no_download();
        }
        return;
    }
    close_requested();
}

bool ProgramEnd::interrupt_insists()
{
    return interrupts_.note(QDeadlineTimer::current().deadline());
}

void ProgramEnd::finish_download_then_end()
{
    phase_ = Phase::finishing;
    if (presenter)
        presenter->stopping();
    qInfo() << "Waiting for the firmware download to finish, then ending the program";
    // The window keeps running its event loop meanwhile: it repaints and answers.
    connect(sm_A, &QThread::finished, this, &ProgramEnd::worker_ended,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    if (sm_A->isFinished())
        QMetaObject::invokeMethod(this, &ProgramEnd::worker_ended, Qt::QueuedConnection);
}

void ProgramEnd::further_request_during_download()
{
    if (aborted_)
        return;
    ask_whether_to_abort();
}

void ProgramEnd::ask_whether_to_abort()
{
    if (question_) {
        question_->raise();
        question_->activateWindow();
        return;
    }
    qInfo() << "A further stop request during the firmware download: asking whether to abort it";
    auto* box = new QMessageBox(QMessageBox::Warning, Words::abort_question_title(),
                                Words::abort_question_text(), QMessageBox::NoButton, window_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* abort = box->addButton(Words::abort_button(), QMessageBox::DestructiveRole);
    QPushButton* keep = box->addButton(Words::keep_writing_button(), QMessageBox::RejectRole);
    box->setDefaultButton(keep);
    box->setEscapeButton(keep);
    connect(box, &QMessageBox::buttonClicked, this, [this, abort](QAbstractButton* clicked) {
        if (clicked != abort) {
            qInfo() << "The firmware download goes on";
            return;
        }
        qInfo() << "The user chose to abort the firmware download";
        abort_download(Words::stderr_download_aborted());
    });
    question_ = box;
    box->open();
}

void ProgramEnd::abort_download(QString const& stderr_line)
{
    if (aborted_)
        return;
    aborted_ = true;
    abort_line_ = stderr_line;
    // The user insists from a terminal: said at once, where the request came from.
    if (stderr_line == Words::stderr_third_interrupt())
        say_on_stderr(stderr_line);
    if (question_)
        question_->close();
    qInfo() << "Ending the firmware download by force";
    sm_A->force_end_download();
}

void ProgramEnd::worker_ended()
{
    if (phase_ != Phase::finishing)
        return;
    if (question_)
        question_->close();
    const bool failed = write_failure_outstanding();
    if (aborted_ && failed) {
        // A third SIGINT has already said so.
        end_program(exit_status_write_failed,
                    abort_line_ == Words::stderr_third_interrupt() ? QString() : abort_line_);
        return;
    }
    if (!failed) {
        end_program(0);
        return;
    }
    // The window stays to say that the firmware was not written.
    phase_ = Phase::telling_failure;
    qInfo() << "The firmware was not written: the program stays to say so, and ends at the next close or stop request";
    // The presenter tells the failure already, as the worker reported it.
    if (MainWindow* window = main_window())
        window->stopOffering();
}

void ProgramEnd::end_program(int status, QString const& stderr_line)
{
    phase_ = Phase::ending;
    exit_status_ = status;
    if (!stderr_line.isEmpty())
        say_on_stderr(stderr_line);
    QCoreApplication::exit(status);
}
