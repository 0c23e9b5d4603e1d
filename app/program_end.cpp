// Ending the program on request: stopping the machines, and waiting for a running download without blocking the window.
#include "app/program_end.h"

#include "app/app_objects.h"
#include "gui/main_window.h"
#include "present/presenter.h"
#include "sm/sm_a.h"
#include "sm/sm_b.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>

namespace {

// How long the Q/Escape stop waits for the worker before it is terminated; the worker
// ends within a poll of its runner, so this is a last resort.
constexpr unsigned long worker_stop_wait_ms = 1000;

// Stops the flow and asks the worker to stop; true when a download is running, which
// then ends by itself (no other can start after this).
bool stop_machines()
{
    if (sm_B && sm_B->isRunning())
        sm_B->stop();
    return sm_A && sm_A->do_stop();
}

// The window keeps running its event loop meanwhile: it repaints and answers.
void quit_when_download_ends()
{
    if (presenter)
        presenter->stopping();
    qInfo() << "Waiting for the firmware download to finish, then ending the program";
    QObject::connect(sm_A, &QThread::finished, QCoreApplication::instance(), &QCoreApplication::quit,
                     Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    if (sm_A->isFinished())
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

class CloseDuringDownload : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close && !end_program_unless_downloading()) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void stop_worker()
{
    qInfo() << "Trying to stop sm_A";
    if (!sm_A)
        return;
    if (sm_A->do_stop()) {
        quit_when_download_ends();
        return;
    }
    // No download runs, and none can start after the stop request: ending the thread
    // cannot cut a write short.
    if (!sm_A->wait(worker_stop_wait_ms)) {
        qWarning() << "Oops, SM_A not dead yet";
        sm_A->terminate();
        sm_A->wait();
    }
}

bool end_program_unless_downloading()
{
    if (stop_machines()) {
        quit_when_download_ends();
        return false;
    }
    QCoreApplication::quit();
    return true;
}

void defer_close_during_download(QWidget* window)
{
    window->installEventFilter(new CloseDuringDownload(window));
}
