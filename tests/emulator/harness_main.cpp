// dfuse-emulator: sets up the emulated bootloader's state folder, and runs a program
// (dfu-util, or the upgrade tool, whose children inherit the set-up) with the device
// on an emulated USB bus.
#include "bus_folder.h"
#include "emulated_bus.h"
#include "scenario_setup.h"
#include "usb_identity.h"

#include <glib-unix.h>
#include <glib.h>

#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Emulator::StateFolder;

// Printed together with the set-up options' own usage text whenever the command line cannot be
// understood.
const char usage[] =
    "usage: dfuse-emulator setup STATE_DIR [OPTIONS]\n"
    "       dfuse-emulator setup BUS_DIR --devices N [OPTIONS]\n"
    "       dfuse-emulator plug|unplug|release STATE_DIR\n"
    "       dfuse-emulator swap STATE_DIR [OPTIONS]\n"
    "       dfuse-emulator log STATE_DIR\n"
    "       dfuse-emulator run STATE_DIR -- PROGRAM [ARGS...]\n"
    "       dfuse-emulator serve STATE_DIR\n"
    "\n"
    "STATE_DIR holds one device, alone on the bus at port 1-1. A bus of several is set up\n"
    "     with --devices N: BUS_DIR/K is then the state folder of the device at port 1-3.K,\n"
    "     for every command that works on one device; run and serve take BUS_DIR; setup,\n"
    "     plug, unplug and log on BUS_DIR act on every device (log tells each line's port,\n"
    "     or \"bus\" for the bus's own).\n"
    "run: starts PROGRAM with the emulated device on an emulated USB bus and exits with its\n"
    "     exit status; the program and everything it starts see the device. As a real device\n"
    "     outlives the program, the bus stays until every process the program started (and\n"
    "     left behind) has ended.\n"
    "serve: prints the environment (UMOCKDEV_DIR=..., LD_PRELOAD=...) that makes programs see\n"
    "     the device, then \"ready\", and serves it until standard input closes or SIGTERM.\n"
    "plug/unplug: attach or detach the device, also while run or serve is going on.\n"
    "release: let a download held by the hold-at-block fault go on.\n"
    "swap: another device, set up from scratch by the options (its serial, OTP and flash),\n"
    "     takes the device's place: while run or serve is going on it is unplugged and the\n"
    "     other plugged in at once; faults and re-attach settings stay as they were.\n"
    "\n"
    "setup options, applied in order:\n";

// Looked for as a substring of LD_PRELOAD to tell whether the preload is already in place.
constexpr char preload_library[] = "libumockdev-preload.so.0";
// Exit status of the harness itself when it cannot do its work.
constexpr int harness_failure_exit = 125;
// How often the harness looks whether the processes left behind by the program have ended.
constexpr guint orphan_poll_interval_ms = 50;

// Shared by every callback of one run or serve; child is 0 once the program has exited, which
// changes what the signal handlers do.
struct RunContext {
    GMainLoop* loop = nullptr;
    guint stdin_source = 0;
    GPid child = 0;
    int exit_status = 0;
    guint orphan_source = 0;
};

// The harness adopts what the program leaves behind (it is their subreaper): once none
// is left, the bus can go.
gboolean reap_orphans(gpointer data)
{
    auto* ctx = static_cast<RunContext*>(data);
    for (;;) {
        int status = 0;
        // WNOHANG with -1 reaps any ended child, the program's adopted descendants included,
        // without blocking.
        const pid_t ended = waitpid(-1, &status, WNOHANG);
        if (ended > 0)
            continue;
        if (ended < 0 && errno == EINTR)
            continue;
        // ECHILD means no child is left at all: only then does the main loop end and the bus go
        // away; a return of 0 means some still run, so polling goes on.
        if (ended < 0 && errno == ECHILD) {
            ctx->orphan_source = 0;
            g_main_loop_quit(ctx->loop);
            return G_SOURCE_REMOVE;
        }
        return G_SOURCE_CONTINUE;
    }
}

void on_child_exit(GPid pid, gint wait_status, gpointer data)
{
    auto* ctx = static_cast<RunContext*>(data);
    // A signal death is reported as 128 plus the signal, as a shell does: SIGTERM (15) gives 143.
    if (WIFEXITED(wait_status))
        ctx->exit_status = WEXITSTATUS(wait_status);
    else if (WIFSIGNALED(wait_status))
        ctx->exit_status = 128 + WTERMSIG(wait_status);
    g_spawn_close_pid(pid);
    ctx->child = 0;
    // Descendants may already be gone when the program exits; only if some remain is the 50 ms
    // poll started.
    if (reap_orphans(ctx) == G_SOURCE_CONTINUE)
        ctx->orphan_source = g_timeout_add(orphan_poll_interval_ms, reap_orphans, ctx);
}

gboolean forward_sigterm(gpointer data)
{
    auto* ctx = static_cast<RunContext*>(data);
    // While the program runs the signal is passed on to it and the harness waits for its exit;
    // otherwise (serve mode, or waiting for orphans) the loop ends at once.
    if (ctx->child)
        kill(ctx->child, SIGTERM);
    else
        g_main_loop_quit(ctx->loop);
    return G_SOURCE_CONTINUE;
}

gboolean forward_sigint(gpointer data)
{
    auto* ctx = static_cast<RunContext*>(data);
    if (ctx->child)
        kill(ctx->child, SIGINT);
    else
        g_main_loop_quit(ctx->loop);
    return G_SOURCE_CONTINUE;
}

gboolean on_stdin(gint fd, GIOCondition, gpointer data)
{
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    // Whatever is read is thrown away; end of file or a read error is the request to stop serving.
    if (n > 0)
        return G_SOURCE_CONTINUE;
    auto* ctx = static_cast<RunContext*>(data);
    ctx->stdin_source = 0;
    g_main_loop_quit(ctx->loop);
    return G_SOURCE_REMOVE;
}

std::string preload_value()
{
    const char* existing = g_getenv("LD_PRELOAD");
    // When the library is already listed the value is kept as it is; otherwise it goes first, so
    // "libfoo.so" becomes "libumockdev-preload.so.0:libfoo.so".
    if (existing && std::strstr(existing, preload_library))
        return existing;
    std::string value = preload_library;
    if (existing && *existing)
        value += std::string(":") + existing;
    return value;
}

int run_program(QString const& folder, std::vector<std::string> const& command)
{
    // The bus is built and started before the program is spawned, so the devices are there when it
    // first looks.
    Emulator::EmulatedBus bus(folder);
    bus.start();
    RunContext ctx;
    ctx.loop = g_main_loop_new(nullptr, FALSE);

    gchar** env = g_get_environ();
    env = g_environ_setenv(env, "LD_PRELOAD", preload_value().c_str(), TRUE);
    env = g_environ_setenv(env, "UMOCKDEV_DIR", qPrintable(bus.root_dir()), TRUE);
    // A write the program started goes on after the program dies, as on a real bus.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    // The pointers refer to the strings in command, which outlive the spawn call.
    std::vector<char*> argv;
    for (std::string const& a : command)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    GError* error = nullptr;
    // Not reaping the child is required for g_child_watch_add to report its exit status.
    const GSpawnFlags flags =
        GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_CHILD_INHERITS_STDIN);
    const bool started = g_spawn_async(nullptr, argv.data(), env, flags, nullptr, nullptr, &ctx.child, &error);
    g_strfreev(env);
    if (!started) {
        std::fprintf(stderr, "dfuse-emulator: cannot start %s: %s\n", command[0].c_str(), error->message);
        g_error_free(error);
        g_main_loop_unref(ctx.loop);
        return harness_failure_exit;
    }
    g_child_watch_add(ctx.child, on_child_exit, &ctx);
    const guint term = g_unix_signal_add(SIGTERM, forward_sigterm, &ctx);
    const guint intr = g_unix_signal_add(SIGINT, forward_sigint, &ctx);
    g_main_loop_run(ctx.loop);
    // The sources hold a pointer to ctx, a local, so they are removed before it goes out of scope.
    g_source_remove(term);
    g_source_remove(intr);
    if (ctx.orphan_source)
        g_source_remove(ctx.orphan_source);
    g_main_loop_unref(ctx.loop);
    return ctx.exit_status;
}

int serve(QString const& folder)
{
    Emulator::EmulatedBus bus(folder);
    bus.start();
    RunContext ctx;
    ctx.loop = g_main_loop_new(nullptr, FALSE);
    // EmulatorSession reads these KEY=value lines and waits for "ready"; the flush makes them
    // visible at once through the pipe.
    std::printf("UMOCKDEV_DIR=%s\nLD_PRELOAD=%s\nready\n", qPrintable(bus.root_dir()), preload_value().c_str());
    std::fflush(stdout);
    const guint term = g_unix_signal_add(SIGTERM, forward_sigterm, &ctx);
    const guint intr = g_unix_signal_add(SIGINT, forward_sigint, &ctx);
    // HUP and ERR are watched too, so a closed standard input ends serving even when nothing is
    // left to read.
    ctx.stdin_source = g_unix_fd_add(0, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), on_stdin, &ctx);
    g_main_loop_run(ctx.loop);
    g_source_remove(term);
    g_source_remove(intr);
    if (ctx.stdin_source)
        g_source_remove(ctx.stdin_source);
    g_main_loop_unref(ctx.loop);
    return 0;
}

// umockdev sends uevents only from a process that runs under its preload library: the
// harness starts itself again under it before it builds the bus. Returns only on failure.
void restart_under_preload(char** argv)
{
    const char* existing = g_getenv("LD_PRELOAD");
    // After the re-exec the library is present, so the second pass returns here instead of
    // exec'ing again.
    if (existing && std::strstr(existing, preload_library))
        return;
    g_setenv("LD_PRELOAD", preload_value().c_str(), TRUE);
    // execv passes the current environment, which g_setenv has just changed; the process image is
    // replaced, so the next line runs only when exec failed.
    execv("/proc/self/exe", argv);
    std::fprintf(stderr, "dfuse-emulator: cannot start itself under %s: %s\n", preload_library, std::strerror(errno));
}

int fail(QString const& error)
{
    std::fprintf(stderr, "dfuse-emulator: %s\n", qPrintable(error));
    return 2;
}

// setup, plug, unplug and log on a bus of several devices.
int on_bus(std::string const& mode, Emulator::BusFolder const& bus, QStringList const& options)
{
    QString error;
    if (mode == "log") {
        // The bus's own lines (event storms) first, then each device's.
        for (QString const& line : bus.bus_state().log())
            std::printf("bus %s\n", qPrintable(line));
        for (int port = 1; port <= bus.device_count(); ++port)
            for (QString const& line : bus.device(port).log())
                std::printf("%s %s\n", qPrintable(Emulator::hub_port_path(port)), qPrintable(line));
        return 0;
    }
    if (mode == "plug" || mode == "unplug") {
        // plug and unplug become "--attached yes/no" applied to every device of the bus; any
        // further arguments are ignored.
        if (!Emulator::apply_bus_setup(bus, {QStringLiteral("--attached"), QLatin1String(mode == "plug" ? "yes" : "no")},
                                       &error))
            return fail(error);
        return 0;
    }
    if (!Emulator::apply_bus_setup(bus, options, &error))
        return fail(error);
    return 0;
}

int fail_usage()
{
    std::fputs(usage, stderr);
    std::fputs(Emulator::scenario_setup_usage, stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return fail_usage();
    const std::string mode = argv[1];
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const StateFolder state(folder);
    const Emulator::BusFolder bus(folder);
    QStringList options;
    for (int i = 3; i < argc; ++i)
        options << QString::fromLocal8Bit(argv[i]);

    // A setup whose first option is --devices goes to the bus even when the folder is not a bus
    // yet, which is how a bus is created.
    if (mode == "setup" && options.value(0) == QLatin1String("--devices"))
        return on_bus(mode, bus, options);
    if (bus.is_bus()) {
        if (mode == "setup" || mode == "plug" || mode == "unplug" || mode == "log")
            return on_bus(mode, bus, options);
        if (mode == "swap" || mode == "release")
            return fail(folder + QStringLiteral(" is a bus of several devices: name one, ") + folder
                        + QStringLiteral("/K"));
    }

    if (mode == "setup" || mode == "plug" || mode == "unplug") {
        // For plug and unplug the given options are replaced entirely, so extra arguments have no
        // effect.
        if (mode != "setup")
            options = QStringList{QStringLiteral("--attached"), QLatin1String(mode == "plug" ? "yes" : "no")};
        QString error;
        if (!Emulator::apply_scenario_setup(state, options, &error))
            return fail(error);
        return 0;
    }
    if (mode == "release") {
        state.set_released(true);
        return 0;
    }
    if (mode == "swap") {
        QString error;
        if (!Emulator::stage_swap(state, options, &error))
            return fail(error);
        return 0;
    }
    if (mode == "log") {
        for (QString const& line : state.log())
            std::printf("%s\n", qPrintable(line));
        return 0;
    }
    // A lone device's folder is created if missing; a bus folder must already have been made by
    // setup.
    if (!bus.is_bus() && !state.ensure_created()) {
        std::fprintf(stderr, "dfuse-emulator: cannot create %s\n", argv[2]);
        return harness_failure_exit;
    }
    // Done before the bus is built; if the re-exec fails the harness goes on without the preload.
    if (mode == "serve" || mode == "run")
        restart_under_preload(argv);
    // serve takes no further arguments; run needs "--" and at least one program word after it,
    // anything else prints the usage.
    if (mode == "serve" && argc == 3)
        return serve(folder);
    if (mode == "run" && argc >= 5 && std::string(argv[3]) == "--") {
        std::vector<std::string> command(argv + 4, argv + argc);
        return run_program(folder, command);
    }
    return fail_usage();
}
