// Ending the program on request: stopping the machines, waiting for a running download without blocking the window, and ending truthfully.
#include "app/program_end.h"

#include "gui/main_window.h"
#include "present/presenter.h"
#include "present/words.h"
#include "sm/sm_a.h"
#include "sm/stop_requests.h"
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

ProgramEnd::ProgramEnd(MainWindow* window, SM_A* worker, SM_B* flow, Presenter* presenter)
    : QObject(window), window_(window), worker_(worker), flow_(flow), presenter_(presenter)
{
    window->installEventFilter(new CloseRequests(window, this));
}

bool ProgramEnd::write_failure_outstanding() const
{
    return worker_ && worker_->write_failure_outstanding();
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
    if (flow_ && flow_->isRunning())
        flow_->stop();
    return worker_ && worker_->do_stop();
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
    if (!worker_)
        return;
    if (stop_machines()) {
        finish_download_then_end();
        return;
    }
    // No download runs, and none can start after the stop request: ending the thread
    // cannot cut a write short.
    if (!worker_->wait(worker_stop_wait_ms)) {
        qWarning() << "Oops, SM_A not dead yet";
        worker_->terminate();
        worker_->wait();
    }
    phase_ = Phase::stopped;
    if (window_)
        window_->stopOffering();
    if (presenter_)
        presenter_->stopped();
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
    if (phase_ == Phase::ending || phase_ == Phase::telling_failure || !worker_) {
        close_requested();
        return;
    }
    if (flow_ && flow_->isRunning())
        flow_->stop();
    // The stop rule both front ends follow: a write under way is finished, unless the
    // user insists with a third Ctrl-C.
    switch (worker_->request_stop(signal_number)) {
    case StopRequests::Answer::stopped: end_with_no_download(); return;
    case StopRequests::Answer::finishing_write: finish_download_then_end(); return;
    case StopRequests::Answer::write_ended_by_force: abort_download(Words::stderr_third_interrupt()); return;
    case StopRequests::Answer::still_finishing_write: break;
    }
    // A further request while the write is being finished asks whether to abort it.
    if (phase_ != Phase::finishing)
        finish_download_then_end();
    else
        close_requested();
}

void ProgramEnd::finish_download_then_end()
{
    phase_ = Phase::finishing;
    if (presenter_)
        presenter_->stopping();
    qInfo() << "Waiting for the firmware download to finish, then ending the program";
    // The window keeps running its event loop meanwhile: it repaints and answers.
    connect(worker_, &QThread::finished, this, &ProgramEnd::worker_ended,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    if (worker_->isFinished())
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
                                Words::abort_question_text(), QMessageBox::NoButton, window_.data());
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
    worker_->force_end_download();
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
    if (window_)
        window_->stopOffering();
}

void ProgramEnd::end_program(int status, QString const& stderr_line)
{
    phase_ = Phase::ending;
    exit_status_ = status;
    if (!stderr_line.isEmpty())
        say_on_stderr(stderr_line);
    // A written device that never came back is not forgotten: the end says so.
    if (presenter_
        && (presenter_->model().write == ScreenModel::Write::Written
            || presenter_->model().write == ScreenModel::Write::Unverified)
        && !presenter_->model().written_serial.isEmpty())
        say_on_stderr(Words::stderr_written_not_verified(presenter_->model().written_serial));
    QCoreApplication::exit(status);
}
