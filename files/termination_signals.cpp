// Self-pipe from the SIGINT/SIGTERM handler to the event loop.
#include "files/termination_signals.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int signal_pipe[2] = {-1, -1};

extern "C" void on_termination_signal(int signal_number)
{
    // Only async-signal-safe work here; a full pipe just drops the extra signal. The
    // interrupted code may be about to read errno.
    const int saved_errno = errno;
    const char byte = char(signal_number);
    [[maybe_unused]] ssize_t written = ::write(signal_pipe[1], &byte, 1);
    errno = saved_errno;
}

// A signal that arrives before the event loop runs waits in the pipe and ends the program
// as soon as the loop starts, so that the working directory is removed; the handlers are
// therefore in place before that directory is created during static initialisation.
struct EarlyHandlers {
    bool installed = false;
    EarlyHandlers()
    {
        if (::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        struct sigaction action = {};
        action.sa_handler = on_termination_signal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        installed = ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0;
    }
};

// Runs before the objects of default priority, among them the working directory.
EarlyHandlers early_handlers __attribute__((init_priority(101)));

} // namespace

void install_termination_signal_handlers(std::function<void()> on_signal)
{
    if (!early_handlers.installed) {
        qWarning() << "Cannot watch for termination signals";
        return;
    }
    auto* notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [on_signal] {
        char byte = 0;
        while (::read(signal_pipe[0], &byte, 1) == 1) {
        }
        qInfo() << "Termination signal received, ending the program";
        on_signal();
    });
}
