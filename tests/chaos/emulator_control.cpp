// Serving the emulated bootloader and reading its log.
#include "emulator_control.h"

#include "scenario_setup.h"
#include "usb_identity.h"

#include <QElapsedTimer>
#include <QFile>

namespace Chaos {

namespace {

// Total time allowed for the harness to print "ready".
constexpr int harness_start_timeout_ms = 20000;
// Applied to each stage in turn: closing its input, then terminate, then kill.
constexpr int harness_stop_timeout_ms = 5000;

} // namespace

EmulatorControl::EmulatorControl(QString harness) : harness_(std::move(harness)) {}

// Each stage escalates only if the one before did not end the harness within its timeout. The last
// wait has no bound, so the harness is gone before the members it uses are destroyed.
EmulatorControl::~EmulatorControl()
{
    if (serve_.state() == QProcess::NotRunning)
        return;
    serve_.closeWriteChannel(); // the harness serves until its standard input closes
    if (!serve_.waitForFinished(harness_stop_timeout_ms)) {
        serve_.terminate();
        if (!serve_.waitForFinished(harness_stop_timeout_ms)) {
            serve_.kill();
            serve_.waitForFinished();
        }
    }
}

bool EmulatorControl::start(QString const& state_dir, QString* why)
{
    state_dir_ = state_dir;
    QString error;
    // The state folder is reset and left unplugged before the harness starts, so the harness
    // serves a fresh, detached device from its first moment.
    if (!Emulator::apply_scenario_setup(state(), {QStringLiteral("--reset"), QStringLiteral("--attached"), QStringLiteral("no")},
                                        &error)) {
        *why = QStringLiteral("cannot set up the emulated device: ") + error;
        return false;
    }
    serve_.setProgram(harness_);
    serve_.setArguments({QStringLiteral("serve"), state_dir_});
    serve_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    serve_.start();
    QByteArray printed;
    QElapsedTimer timer;
    timer.start();
    // `ready` may arrive split across reads, so output accumulates in `printed`. The timer bounds
    // the total, because each wait alone could restart the count.
    while (!printed.contains("ready\n")) {
        if (timer.elapsed() > harness_start_timeout_ms || !serve_.waitForReadyRead(harness_start_timeout_ms)) {
            *why = QStringLiteral("the emulator did not start: %1 %2").arg(serve_.errorString(), QString::fromLocal8Bit(printed));
            return false;
        }
        printed += serve_.readAllStandardOutput();
    }
    // Lines before "ready" with a name ahead of an '=' are kept as the variables that point a
    // program at the emulated bus.
    for (QByteArray const& line : printed.split('\n'))
        if (line.indexOf('=') > 0)
            bus_variables_ << QString::fromLocal8Bit(line);
    log_offset_ = 0;
    // The lines read here are dropped. The call only moves `log_offset_` and `partial_line_` past
    // what exists now, so the first later call returns only lines written after the start.
    new_log_lines(); // what --reset left: nothing, or the harness's first lines
    return true;
}

bool EmulatorControl::running() const
{
    return serve_.state() == QProcess::Running;
}

QProcessEnvironment EmulatorControl::bus_environment(QProcessEnvironment base) const
{
    for (QString const& assignment : bus_variables_) {
        const int eq = assignment.indexOf(QLatin1Char('='));
        // Splits at the first '=', so a value may itself contain '='. An insert replaces a
        // variable of the same name in `base`.
        base.insert(assignment.left(eq), assignment.mid(eq + 1));
    }
    return base;
}

bool EmulatorControl::setup(QStringList const& options, QString* why)
{
    QString error;
    if (Emulator::apply_scenario_setup(state(), options, &error))
        return true;
    *why = error;
    return false;
}

bool EmulatorControl::swap_in(QStringList const& options, QString* why)
{
    return Emulator::stage_swap(state(), options, why);
}

// Reads only the bytes past `log_offset_`. A trailing line with no newline yet stays in
// `partial_line_` until a later call completes it. For example, "attach serial=A\ndet" returns one
// line and keeps "det".
QStringList EmulatorControl::new_log_lines()
{
    QFile log(state_dir_ + QStringLiteral("/log"));
    // An unopenable or missing log yields no lines and leaves the offset unchanged.
    if (!log.open(QIODevice::ReadOnly))
        return {};
    if (log.size() < log_offset_) // never truncated while the soak runs; start over if it was
        log_offset_ = 0;
    if (!log.seek(log_offset_))
        return {};
    const QByteArray fresh = log.readAll();
    log_offset_ += fresh.size();
    partial_line_ += fresh;
    QStringList lines;
    int start = 0;
    for (int nl = partial_line_.indexOf('\n'); nl >= 0; nl = partial_line_.indexOf('\n', start)) {
        lines << QString::fromUtf8(partial_line_.mid(start, nl - start));
        start = nl + 1;
    }
    partial_line_.remove(0, start);
    return lines;
}

QByteArray EmulatorControl::flash() const
{
    // The flash region is taken from the bootloader description built with default options, at its
    // flash alternate setting.
    return state().load_memory(Emulator::stm32_dfuse_bootloader({}).alts[Emulator::flash_alt].region);
}

} // namespace Chaos
