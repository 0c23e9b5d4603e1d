// Self-pipe from the SIGINT/SIGTERM/SIGHUP handler to the event loop, and the way out before the loop runs.
#include "files/termination_signals.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <climits>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// What a signal handler must reach lives here, at namespace scope, as nothing else in the
// engine does: a handler gets no object to ask. It is the signal pipe, the counters that
// tell whether the event loop runs, the lines said on standard error, and the working
// directory's path for the sudden end.

int signal_pipe[2] = {-1, -1};
// Set once the event loop runs; until then the handler counts the signals.
std::atomic<bool> loop_running{false};
std::atomic<int> signals_before_loop{0};

// The signals handled, and how many of each came that the event loop has not yet taken.
// The pipe only wakes the loop: one byte stands for any number of signals, so that it
// never fills up, and a signal is never lost nor the handler blocked on a full pipe.
constexpr int handled_signals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int handled_signal_count = int(sizeof handled_signals / sizeof handled_signals[0]);
std::atomic<int> signals_pending[handled_signal_count] = {};
// True from the handler's wake-up byte until the loop has taken the pending signals.
std::atomic<bool> wake_up_sent{false};

// What the handler says, in English from static initialisation on, in the user's
// language once the front end has installed it.
char const* const first_signal_words =
    QT_TRANSLATE_NOOP("TerminationSignals", "start-up is not done yet; the program ends when it is (a second signal "
                                            "ends it now)");
char const* const second_signal_words =
    QT_TRANSLATE_NOOP("TerminationSignals", "a second signal before start-up was done: ending now");

// The lines said from the handler, composed beforehand with the program's name (the
// window's or the command line's), as command-line tools name themselves on standard error.
struct SignalLines {
    char first[512] = {};
    char second[512] = {};
    std::size_t first_length = 0;
    std::size_t second_length = 0;
};
// [0] English, [1] translated; the handler reads the one `lines_in_use` names, which
// changes only after the other is complete.
SignalLines signal_lines[2];
std::atomic<int> lines_in_use{0};

std::size_t compose(char (&line)[512], char const* text)
{
    const int length = std::snprintf(line, sizeof line, "%s: %s\n", program_invocation_short_name, text);
    return length < 0 ? 0 : std::min(std::size_t(length), sizeof line - 1);
}

void compose(SignalLines& lines, char const* first, char const* second)
{
    lines.first_length = compose(lines.first, first);
    lines.second_length = compose(lines.second, second);
}

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "used in a signal handler");

// The working directory's path in a form a signal handler can use; valid while
// `sudden_end_path_set` says so.
char sudden_end_path[PATH_MAX] = {};
std::atomic<bool> sudden_end_path_set{false};

// The record that getdents64 fills.
struct DirectoryEntry {
    unsigned long long inode;
    long long next_offset;
    unsigned short record_length;
    unsigned char type;
    char name[1];
};

// Directory removals that race with files still being made are tried again.
constexpr int sudden_removal_attempts = 3;

// Removes the working directory and its files with async-signal-safe calls only.
void remove_working_directory_now()
{
    if (!sudden_end_path_set.load())
        return;
    for (int attempt = 0; attempt < sudden_removal_attempts; ++attempt) {
        const int dir = ::open(sudden_end_path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0)
            return;
        alignas(8) char buffer[4096];
        long filled = 0;
        // The directory holds plain files only.
        while ((filled = ::syscall(SYS_getdents64, dir, buffer, sizeof buffer)) > 0) {
            for (long at = 0; at < filled;) {
                auto const* entry = reinterpret_cast<DirectoryEntry const*>(buffer + at);
                if (std::strcmp(entry->name, ".") != 0 && std::strcmp(entry->name, "..") != 0)
                    ::unlinkat(dir, entry->name, 0);
                at += entry->record_length;
            }
        }
        ::close(dir);
        if (::rmdir(sudden_end_path) == 0 || errno == ENOENT)
            return;
    }
}

// The program cannot end in order yet (start-up may hang, for example on a display that
// does not answer): the working directory goes, then the signal ends the process as if
// it were not handled.
[[noreturn]] void end_at_once(int signal_number)
{
    SignalLines const& lines = signal_lines[lines_in_use.load()];
    [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, lines.second, lines.second_length);
    remove_working_directory_now();
    ::signal(signal_number, SIG_DFL);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal_number);
    ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(signal_number);
    ::_exit(128 + signal_number);
}

extern "C" void on_termination_signal(int signal_number)
{
    // Only async-signal-safe work here. The interrupted code may be about to read errno.
    const int saved_errno = errno;
    if (!loop_running) {
        if (signals_before_loop.fetch_add(1) >= 1)
            end_at_once(signal_number);
        SignalLines const& lines = signal_lines[lines_in_use.load()];
        [[maybe_unused]] ssize_t said = ::write(STDERR_FILENO, lines.first, lines.first_length);
    }
    for (int i = 0; i < handled_signal_count; ++i)
        if (handled_signals[i] == signal_number)
            signals_pending[i].fetch_add(1);
    // One byte wakes the loop for all the signals that come until it has taken them.
    if (!wake_up_sent.exchange(true)) {
        const char byte = 1;
        [[maybe_unused]] ssize_t written = ::write(signal_pipe[1], &byte, 1);
    }
    errno = saved_errno;
}

// Standard input, output and error are open from here on, if only on /dev/null: a program
// started with one of them closed (by a service manager, a cron job, `>&-`) would
// otherwise give that number to the next file it opens, the signal pipe among them, and
// its own output would land there.
void open_standard_streams()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

// `fd` moved above the standard streams, close-on-exec (the copy shares the pipe's
// non-blocking state); -1 when that fails.
int above_standard_streams(int fd)
{
    if (fd > STDERR_FILENO)
        return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    return moved;
}

// A signal that arrives before the event loop runs waits in the pipe and ends the program
// as soon as the loop starts, so that the working directory is removed; the handlers are
// therefore in place before that directory is created during static initialisation.
struct EarlyHandlers {
    bool installed = false;
    EarlyHandlers()
    {
        // First of all, before anything opens a descriptor.
        open_standard_streams();
        compose(signal_lines[0], first_signal_words, second_signal_words);
        if (::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        // Where /dev/null could not be opened either, the pipe must still not take the
        // place of a standard stream.
        signal_pipe[0] = above_standard_streams(signal_pipe[0]);
        signal_pipe[1] = above_standard_streams(signal_pipe[1]);
        if (signal_pipe[0] < 0 || signal_pipe[1] < 0)
            return;
        struct sigaction action = {};
        action.sa_handler = on_termination_signal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        installed = ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0
                    && ::sigaction(SIGHUP, &action, nullptr) == 0;
        // Output that nobody reads any more (the pipe of a closed ssh session) must not
        // end the tool before it has ended in order.
        ::signal(SIGPIPE, SIG_IGN);
    }
};

// Runs before the objects of default priority, among them the working directory.
EarlyHandlers early_handlers __attribute__((init_priority(101)));

} // namespace

void remove_at_sudden_end(QString const& path)
{
    sudden_end_path_set.store(false);
    const QByteArray encoded = QFile::encodeName(path);
    if (path.isEmpty() || encoded.size() >= int(sizeof sudden_end_path))
        return;
    std::memcpy(sudden_end_path, encoded.constData(), size_t(encoded.size()) + 1);
    sudden_end_path_set.store(true);
}

void end_at_once_removing_working_directory()
{
    remove_working_directory_now();
}

void say_termination_signal_lines_translated()
{
    // Once only: the handler may be reading the translated lines from then on.
    if (lines_in_use.load() != 0)
        return;
    const QByteArray first = QCoreApplication::translate("TerminationSignals", first_signal_words).toLocal8Bit();
    const QByteArray second = QCoreApplication::translate("TerminationSignals", second_signal_words).toLocal8Bit();
    compose(signal_lines[1], first.constData(), second.constData());
    lines_in_use.store(1);
}

void install_termination_signal_handlers(std::function<void(int signal_number)> on_signal)
{
    // The first round of the event loop: from then on every signal takes the orderly way.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { loop_running = true; });
    if (!early_handlers.installed) {
        qWarning() << "Cannot watch for termination signals";
        return;
    }
    auto* notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [on_signal = std::move(on_signal)] {
        loop_running = true;
        char bytes[64];
        while (::read(signal_pipe[0], bytes, sizeof bytes) > 0) {
        }
        // Cleared once the pipe is empty and before the counts are taken: a signal that
        // comes later sends a byte of its own, one that came sooner is in the counts.
        wake_up_sent = false;
        for (int i = 0; i < handled_signal_count; ++i) {
            for (int count = signals_pending[i].exchange(0); count > 0; --count) {
                qInfo() << "Termination signal received, ending the program";
                on_signal(handled_signals[i]);
            }
        }
    });
}
