// chaos-soak: upgrades under faults at random, with the truth taken from the emulated
// bootloader. Each cycle draws a plan from the seed, runs it against the real tool and
// the carried dfu-util, and judges what the device went through against what the tool said.
#include "emulator_control.h"
#include "front_end.h"
#include "plan.h"
#include "soak.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <vector>

#include <unistd.h>

namespace {

// The help text of --cycles states this number in words, so the two have to change together.
constexpr int default_cycles = 20;
// Exit status when the soak could not run at all (as opposed to finding violations).
constexpr int cannot_run_exit = 2;
// The process sets this variable before it re-executes itself under xvfb-run. The copy inherits it
// and therefore never re-executes a second time.
const char under_xvfb_variable[] = "VANTREL_CHAOS_UNDER_XVFB";

// Every progress line goes through here. Flushing after each line keeps the output current when
// stdout is a pipe or a file, where it would otherwise sit in a buffer until the run ends.
void say(QString const& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// This runs as a signal handler, so it only sets Chaos::interrupted and returns. The run is ended
// later, outside the handler.
extern "C" void on_interrupt(int)
{
    Chaos::interrupted = 1;
}

// The window needs a display: without one, the soak runs itself on a virtual one.
void run_on_a_display_if_none(int argc, char** argv)
{
    // There is nothing to do when a display already exists, or when this process is already the
    // copy started under xvfb-run.
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsSet(under_xvfb_variable))
        return;
    // The variable is set before the exec so that the copy inherits it and the check above stops
    // it there.
    qputenv(under_xvfb_variable, "1");
    // Named by its own path: /proc/self/exe would name xvfb-run's shell there.
    QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
    // -a makes xvfb-run pick a free display number, and -s passes the screen geometry to the X
    // server. The original arguments follow the program path unchanged, so the copy parses the
    // same options. `self` stays alive until execvp, which needs its bytes.
    std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                            const_cast<char*>("-screen 0 1280x1024x24"), self.data()};
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    // execvp needs the argument array to end with a null pointer.
    args.push_back(nullptr);
    ::execvp("xvfb-run", args.data());
    // This is reached only if execvp failed, because a successful exec never returns.
    std::fprintf(stderr, "chaos-soak: no DISPLAY, and xvfb-run cannot be started\n");
    std::exit(cannot_run_exit);
}

QString figures_text(Chaos::ProcessFigures const& f)
{
    return QStringLiteral("%1 descriptors, %2 threads, %3 kB resident").arg(f.fds).arg(f.threads).arg(f.rss_kb);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Drives the upgrade tool through cycles of faults at random on the emulated bootloader and "
                       "judges every cycle by the device's own log and flash. Exit status: 0 no violation, 1 "
                       "violations, 2 the soak could not run."));
    parser.addHelpOption();
    const QCommandLineOption seed_option(QStringLiteral("seed"), QStringLiteral("Seed of the run (default: a fresh one, printed first)."),
                                         QStringLiteral("N"));
    const QCommandLineOption cycles_option(QStringLiteral("cycles"), QStringLiteral("Number of cycles (default 20)."),
                                           QStringLiteral("N"), QString::number(default_cycles));
    const QCommandLineOption front_option(QStringLiteral("front"), QStringLiteral("Front end to drive: gui or cli."),
                                          QStringLiteral("gui|cli"), QStringLiteral("gui"));
    const QCommandLineOption only_option(QStringLiteral("only-cycle"),
                                         QStringLiteral("Run only this cycle of the seed's run, to replay it."), QStringLiteral("K"));
    const QCommandLineOption tool_option(QStringLiteral("tool"), QStringLiteral("The window's executable (default: this build's)."),
                                         QStringLiteral("PATH"), QStringLiteral(UPGRADE_TOOL));
    const QCommandLineOption keep_option(QStringLiteral("keep"), QStringLiteral("Keep the device's state and the tool's logs."));
    parser.addOptions({seed_option, cycles_option, front_option, only_option, tool_option, keep_option});
    parser.process(app);

    bool ok = true;
    const int cycles = parser.value(cycles_option).toInt(&ok);
    if (!ok || cycles < 1) {
        std::fprintf(stderr, "chaos-soak: --cycles needs a positive number\n");
        return cannot_run_exit;
    }
    // When --only-cycle is absent, `ok` keeps the true left by the cycles check and `only` is 0,
    // which means every cycle runs.
    const int only = parser.isSet(only_option) ? parser.value(only_option).toInt(&ok) : 0;
    if (!ok || only < 0) {
        std::fprintf(stderr, "chaos-soak: --only-cycle needs a cycle number\n");
        return cannot_run_exit;
    }
    // A fresh seed is printed in the replay line below, so any run can be repeated.
    const std::uint64_t seed = parser.isSet(seed_option) ? parser.value(seed_option).toULongLong(&ok) : Chaos::fresh_seed();
    if (!ok) {
        std::fprintf(stderr, "chaos-soak: --seed needs a number\n");
        return cannot_run_exit;
    }
    const QString front_name = parser.value(front_option);
    QString why;
    // The window always runs --tool's path, which defaults to this build's window. The command
    // line runs that same path only when --tool is given, and this build's UPGRADE_CLI otherwise.
    const Chaos::FrontPrograms programs{parser.value(tool_option), QStringLiteral(CLOSE_WINDOW_HELPER),
                                        parser.isSet(tool_option) ? parser.value(tool_option) : QStringLiteral(UPGRADE_CLI)};
    // A null front end ends the run with the reason make_front left in `why`.
    std::unique_ptr<Chaos::FrontEnd> front = Chaos::make_front(front_name, programs, &why);
    if (!front) {
        std::fprintf(stderr, "chaos-soak: %s\n", qPrintable(why));
        return cannot_run_exit;
    }
    // Only the window needs a display. This call may replace the process, so it comes after the
    // options have been checked and before anything is started.
    if (front_name == QLatin1String("gui"))
        run_on_a_display_if_none(argc, argv);

    // K is the cycle number the user fills in. With the printed seed and front name, that cycle
    // draws the same plan again.
    const QString replay = QStringLiteral("chaos-soak --seed %1 --front %2 --only-cycle K").arg(seed).arg(front_name);
    say(QStringLiteral("chaos: seed %1 (replay a cycle with: %2)").arg(seed).arg(replay));

    // The directory is removed on destruction unless it is kept below. It holds the emulated
    // device's state and the logs.
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/chaos-soak-XXXXXX"));
    Chaos::SoakSettings settings{work.path()};

    // sa_flags stays zero, so SA_RESTART is not set. SIGINT and SIGTERM only set the flag, and the
    // summary below still prints.
    struct sigaction action = {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);

    // One emulator serves the whole run, with its state under the work directory's "device".
    Chaos::EmulatorControl emulator{QStringLiteral(DFUSE_EMULATOR)};
    if (!emulator.start(work.filePath(QStringLiteral("device")), &why)) {
        std::fprintf(stderr, "chaos-soak: %s\n", qPrintable(why));
        return cannot_run_exit;
    }

    QElapsedTimer clock;
    clock.start();
    int ran = 0, faults = 0, violations = 0;
    QMap<QString, int> faults_by_kind;
    // The check below treats a negative fds as "not taken yet". The first cycle that reports
    // figures fills first_figures, and every later one overwrites last_figures, so that the tool's
    // descriptors, threads and memory can be compared across the run.
    Chaos::ProcessFigures first_figures, last_figures;
    int first_figures_cycle = 0, last_figures_cycle = 0;
    bool interrupted = false;
    try {
        Chaos::Soak soak(settings, *front, emulator);
        if (!soak.prepare(&why)) {
            std::fprintf(stderr, "chaos-soak: %s\n", qPrintable(why));
            return cannot_run_exit;
        }
        // For example, --only-cycle 7 runs cycle 7 alone, whatever --cycles says. Otherwise cycles
        // 1 through --cycles run.
        const int from = only > 0 ? only : 1, to = only > 0 ? only : cycles;
        for (int k = from; k <= to; ++k) {
            // The plan depends only on the seed, k and the image size, so replaying cycle k alone
            // draws the same plan.
            const Chaos::Plan plan = Chaos::make_plan(seed, k, soak.image_bytes());
            // For the command line, the line also names the command drawn for the cycle.
            say(QStringLiteral("cycle %1 plan: %2%3")
                    .arg(k)
                    .arg(plan.text(), front_name == QLatin1String("cli")
                                          ? QStringLiteral(" | command: ") + Chaos::cli_command_text(plan.cli_command)
                                          : QString()));
            const Chaos::CycleOutcome outcome = soak.run_cycle(plan);
            ++ran;
            faults += plan.faults.size();
            for (Chaos::Fault const& f : plan.faults)
                ++faults_by_kind[f.text().section(QLatin1Char('='), 0, 0).replace(QLatin1String("held-for-ms"), QLatin1String("held"))];
            violations += outcome.violations.size();
            if (outcome.figures.fds >= 0) {
                if (first_figures.fds < 0) {
                    first_figures = outcome.figures;
                    first_figures_cycle = k;
                }
                last_figures = outcome.figures;
                last_figures_cycle = k;
            }
            say(QStringLiteral("cycle %1 verdict: %2 (%3 s; %4)")
                    .arg(k)
                    .arg(outcome.violations.isEmpty() ? QStringLiteral("ok")
                                                      : QStringLiteral("%1 violations").arg(outcome.violations.size()))
                    .arg(double(outcome.ms) / 1000.0, 0, 'f', 1)
                    .arg(outcome.summary));
            for (QString const& note : outcome.notes)
                say(QStringLiteral("  note: ") + note);
            for (QString const& v : outcome.violations)
                say(QStringLiteral("  violation: ") + v);
        }
        // Checks that span the whole run come after the last cycle, and they count as violations
        // too.
        const QStringList at_end = soak.finish();
        for (QString const& v : at_end)
            say(QStringLiteral("  violation at the end of the run: ") + v);
        violations += at_end.size();
    } catch (Chaos::Interrupted const&) {
        // The remaining cycles and the end-of-run checks are skipped, but the summary below still
        // prints.
        interrupted = true;
    }

    QStringList kinds;
    for (auto it = faults_by_kind.begin(); it != faults_by_kind.end(); ++it)
        kinds << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    say(QStringLiteral("chaos: faults by kind: %1").arg(kinds.join(QStringLiteral(", "))));
    if (first_figures.fds >= 0)
        say(QStringLiteral("chaos: tool at cycle %1: %2; at cycle %3: %4")
                .arg(first_figures_cycle)
                .arg(figures_text(first_figures))
                .arg(last_figures_cycle)
                .arg(figures_text(last_figures)));
    say(QStringLiteral("chaos: %1 s").arg(double(clock.elapsed()) / 1000.0, 0, 'f', 0));
    // The directory is kept whenever a cycle broke a rule, so the device's log survives, or when
    // --keep asks for it.
    if (violations > 0 || parser.isSet(keep_option)) {
        work.setAutoRemove(false);
        say(QStringLiteral("chaos: the device's log and the tool's logs are kept in %1").arg(work.path()));
    }
    say(QStringLiteral("chaos: %1 cycles, %2 faults, %3 violations").arg(ran).arg(faults).arg(violations));
    // 130 is the shell's status for a process ended by SIGINT. It is returned for SIGTERM too, and
    // it takes precedence over the violation count.
    if (interrupted)
        return 130;
    return violations > 0 ? 1 : 0;
}
