// bench-probe: the benchmarks' stopwatch. Runs a program and stamps every line it prints,
// and every window it maps, with the monotonic clock as the line arrives, so that a
// script polling the log at leisure still gets exact times.
//
//   bench-probe now
//   bench-probe clocks
//   bench-probe run [--x-map] [--rss] LOG -- PROGRAM [ARGS...]
//   bench-probe follow LOG FILE...
//
// LOG records: "<ns> start <pid>" (the time is taken just before the fork), "<ns> out
// <line>", "<ns> err <line>", "<ns> map <window> <w>x<h>", "<ns> exit <status>" and
// "<ns> rusage <user_us> <sys_us> <maxrss_kib>" (the program and everything it waited for).
// With --rss, "<ns> rss <VmRSS_kib> <VmHWM_kib>" whenever the program's resident memory,
// read as its output or a map arrives, has changed: what each start-up stage added.
// SIGTERM, SIGINT and SIGHUP are handed on to the program; the exit status is the program's.
// "follow" stamps every line appended to the FILEs from then on ("<ns> line <file name>
// <line>"), until SIGTERM, SIGINT or SIGHUP: the emulated device's own log, on the same
// clock as the program's lines. "clocks" prints the monotonic and the real-time clock read
// one right after the other, in nanoseconds: what turns another tool's wall-clock stamps
// (strace's) into the probe's.
#include "file_follower.h"
#include "line_splitter.h"
#include "monotonic_clock.h"
#include "stamped_log.h"
#ifdef VANTREL_BENCH_HAVE_XCB
#include "x_map_watch.h"
#endif

#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// How often the probe looks whether the program has ended while its pipes stay open.
constexpr int child_check_interval_ms = 50;
constexpr std::size_t read_chunk_bytes = 65536;
constexpr int exit_usage = 2;
constexpr int exit_cannot_run = 125;

volatile sig_atomic_t child_pid = 0;
volatile sig_atomic_t follow_ended = 0;

void forward_signal(int sig)
{
    if (child_pid > 0)
        ::kill(pid_t(child_pid), sig);
}

void end_following(int)
{
    follow_ended = 1;
}

int usage()
{
    std::fputs("usage: bench-probe now\n"
               "       bench-probe clocks\n"
               "       bench-probe run [--x-map] [--rss] LOG -- PROGRAM [ARGS...]\n"
               "       bench-probe follow LOG FILE...\n",
               stderr);
    return exit_usage;
}

// "<VmRSS> <VmHWM>" of the process in KiB; empty once it is gone.
std::string resident_kib(pid_t pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/status";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::string();
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (n <= 0)
        return std::string();
    buffer[n] = '\0';
    // A process that has ended but was not yet waited for has no memory any more.
    if (!std::strstr(buffer, "VmRSS:"))
        return std::string();
    auto field = [&](char const* name) {
        char const* at = std::strstr(buffer, name);
        return at ? std::to_string(std::strtoll(at + std::strlen(name), nullptr, 10)) : std::string("0");
    };
    return field("VmRSS:") + ' ' + field("VmHWM:");
}

int status_of(int wait_status)
{
    if (WIFEXITED(wait_status))
        return WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status))
        return 128 + WTERMSIG(wait_status);
    return exit_cannot_run;
}

// One output pipe of the program, cut into stamped lines.
struct Stream {
    int fd;
    char const* kind;
    std::int64_t stamp = 0;
    std::unique_ptr<LineSplitter> lines;
};

// Reads what the pipe holds; false at its end.
bool drain(Stream& s, std::vector<char>& buffer)
{
    const ssize_t n = ::read(s.fd, buffer.data(), buffer.size());
    if (n > 0) {
        s.lines->feed(buffer.data(), std::size_t(n));
        return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    s.lines->finish();
    ::close(s.fd);
    s.fd = -1;
    return false;
}

int run(bool x_map, bool rss, std::string const& log_path, std::vector<char*> argv)
{
    StampedLog log(log_path);
    if (!log.ok()) {
        std::fprintf(stderr, "bench-probe: cannot write %s\n", log_path.c_str());
        return exit_cannot_run;
    }
#ifdef VANTREL_BENCH_HAVE_XCB
    std::unique_ptr<XMapWatch> watch;
    if (x_map) {
        watch = std::make_unique<XMapWatch>();
        if (watch->fd() < 0) {
            std::fprintf(stderr, "bench-probe: %s\n", watch->error().c_str());
            return exit_cannot_run;
        }
    }
#else
    if (x_map) {
        std::fputs("bench-probe: built without xcb, --x-map is not available\n", stderr);
        return exit_cannot_run;
    }
#endif

    int out_pipe[2], err_pipe[2];
    if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) {
        std::perror("bench-probe: pipe");
        return exit_cannot_run;
    }
    struct sigaction action {};
    action.sa_handler = forward_signal;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);

    const std::int64_t start_ns = monotonic_ns();
    const pid_t pid = ::fork();
    if (pid < 0) {
        std::perror("bench-probe: fork");
        return exit_cannot_run;
    }
    if (pid == 0) {
        for (int sig : {SIGTERM, SIGINT, SIGHUP})
            ::signal(sig, SIG_DFL);
        ::dup2(out_pipe[1], STDOUT_FILENO);
        ::dup2(err_pipe[1], STDERR_FILENO);
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        std::fprintf(stderr, "bench-probe: cannot run %s: %s\n", argv[0], std::strerror(errno));
        ::_exit(exit_cannot_run);
    }
    child_pid = pid;
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    log.record(start_ns, "start", std::to_string(pid));

    Stream streams[2] = {{out_pipe[0], "out", 0, nullptr}, {err_pipe[0], "err", 0, nullptr}};
    for (Stream& s : streams) {
        Stream* self = &s;
        s.lines = std::make_unique<LineSplitter>(
            [&log, self](std::string const& line) { log.record(self->stamp, self->kind, line); });
    }
    std::vector<char> buffer(read_chunk_bytes);
    int wait_status = 0;
    bool ended = false;
    std::string last_resident;
    while (!ended) {
        pollfd fds[3];
        nfds_t count = 0;
        for (Stream& s : streams)
            fds[count++] = {s.fd, POLLIN, 0};
#ifdef VANTREL_BENCH_HAVE_XCB
        fds[count++] = {watch ? watch->fd() : -1, POLLIN, 0};
#endif
        const int ready = ::poll(fds, count, child_check_interval_ms);
        const std::int64_t now = monotonic_ns();
        if (ready > 0) {
            for (int i = 0; i < 2; ++i)
                if (streams[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                    streams[i].stamp = now;
                    drain(streams[i], buffer);
                }
#ifdef VANTREL_BENCH_HAVE_XCB
            if (watch && (fds[2].revents & POLLIN))
                for (std::string const& map : watch->take_maps())
                    log.record(now, "map", map);
#endif
            if (rss) {
                const std::string resident = resident_kib(pid);
                if (!resident.empty() && resident != last_resident)
                    log.record(now, "rss", resident);
                last_resident = resident.empty() ? last_resident : resident;
            }
        }
        if (streams[0].fd < 0 && streams[1].fd < 0) {
            while (::waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
            }
            ended = true;
        } else if (::waitpid(pid, &wait_status, WNOHANG) == pid) {
            // Ended, maybe with a descendant still holding the pipes: take what is there.
            for (Stream& s : streams)
                if (s.fd >= 0) {
                    ::fcntl(s.fd, F_SETFL, O_NONBLOCK);
                    s.stamp = monotonic_ns();
                    while (s.fd >= 0) {
                        const ssize_t n = ::read(s.fd, buffer.data(), buffer.size());
                        if (n > 0) {
                            s.lines->feed(buffer.data(), std::size_t(n));
                            continue;
                        }
                        s.lines->finish();
                        ::close(s.fd);
                        s.fd = -1;
                    }
                }
            ended = true;
        }
    }
    child_pid = 0;
    const int status = status_of(wait_status);
    log.record(monotonic_ns(), "exit", std::to_string(status));
    rusage usage_children{};
    ::getrusage(RUSAGE_CHILDREN, &usage_children);
    auto us = [](timeval const& t) { return std::to_string(std::int64_t(t.tv_sec) * 1000000 + t.tv_usec); };
    log.record(monotonic_ns(), "rusage",
               us(usage_children.ru_utime) + ' ' + us(usage_children.ru_stime) + ' ' +
                   std::to_string(usage_children.ru_maxrss));
    return status;
}

int follow(std::string const& log_path, std::vector<std::string> paths)
{
    StampedLog log(log_path);
    if (!log.ok()) {
        std::fprintf(stderr, "bench-probe: cannot write %s\n", log_path.c_str());
        return exit_cannot_run;
    }
    FileFollower follower(std::move(paths));
    if (follower.fd() < 0) {
        std::fprintf(stderr, "bench-probe: %s\n", follower.error().c_str());
        return exit_cannot_run;
    }
    struct sigaction action {};
    action.sa_handler = end_following;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
    log.record(monotonic_ns(), "following", std::string());
    while (!follow_ended) {
        pollfd fd{follower.fd(), POLLIN, 0};
        if (::poll(&fd, 1, -1) <= 0)
            continue;
        const std::int64_t now = monotonic_ns();
        for (std::string const& line : follower.take_lines())
            log.record(now, "line", line);
    }
    // What came just before the end.
    for (std::string const& line : follower.take_lines())
        log.record(monotonic_ns(), "line", line);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "now") == 0) {
        std::printf("%lld\n", static_cast<long long>(monotonic_ns()));
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "clocks") == 0) {
        timespec real{};
        const std::int64_t monotonic = monotonic_ns();
        clock_gettime(CLOCK_REALTIME, &real);
        std::printf("%lld %lld\n", static_cast<long long>(monotonic),
                    static_cast<long long>(std::int64_t(real.tv_sec) * 1000000000 + real.tv_nsec));
        return 0;
    }
    if (argc >= 4 && std::strcmp(argv[1], "follow") == 0)
        return follow(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    if (argc < 2 || std::strcmp(argv[1], "run") != 0)
        return usage();
    int i = 2;
    bool x_map = false;
    bool rss = false;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-' && argv[i][2] != '\0'; ++i) {
        if (std::strcmp(argv[i], "--x-map") == 0)
            x_map = true;
        else if (std::strcmp(argv[i], "--rss") == 0)
            rss = true;
        else
            return usage();
    }
    if (i + 2 >= argc || std::strcmp(argv[i + 1], "--") != 0)
        return usage();
    const std::string log_path = argv[i];
    return run(x_map, rss, log_path, std::vector<char*>(argv + i + 2, argv + argc));
}
