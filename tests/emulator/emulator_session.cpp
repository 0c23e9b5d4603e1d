// Starting and stopping the harness in serve mode for a test.
#include "emulator_session.h"

#include "scenario_setup.h"

#include <QElapsedTimer>
#include <QThread>

namespace Emulator {

namespace {

constexpr int harness_start_timeout_ms = 10000;
constexpr int harness_stop_timeout_ms = 5000;
constexpr int log_poll_interval_ms = 20;

} // namespace

// The state folder is the "device" subfolder of the temporary directory, so each session gets its
// own; dir_ is declared before state_dir_, so it already exists when its path is taken.
EmulatorSession::EmulatorSession() : state_dir_(dir_.filePath(QStringLiteral("device"))) {}

EmulatorSession::~EmulatorSession()
{
    // Closing the harness's standard input is what makes serve mode stop on its own; SIGTERM is
    // sent only if it has not ended within five seconds.
    if (harness_.state() != QProcess::NotRunning) {
        harness_.closeWriteChannel();
        if (!harness_.waitForFinished(harness_stop_timeout_ms)) {
            harness_.terminate();
            harness_.waitForFinished(harness_stop_timeout_ms);
        }
    }
    // The environment is touched only after serve succeeded; a null saved value stands for a
    // variable that was unset, so it is removed again rather than left set to empty.
    if (env_set_) {
        if (saved_umockdev_dir_.isNull())
            qunsetenv("UMOCKDEV_DIR");
        else
            qputenv("UMOCKDEV_DIR", saved_umockdev_dir_);
        if (saved_preload_.isNull())
            qunsetenv("LD_PRELOAD");
        else
            qputenv("LD_PRELOAD", saved_preload_);
    }
}

bool EmulatorSession::start(QStringList const& setup_options, QString* why)
{
    QString error;
    // "--reset" comes first so the test's options are applied to a factory-fresh device rather
    // than to what a previous run left behind.
    if (!apply_scenario_setup(state(), QStringList{QStringLiteral("--reset")} + setup_options, &error)) {
        *why = QStringLiteral("set-up refused: ") + error;
        return false;
    }
    return serve(why);
}

bool EmulatorSession::start_bus(int devices, QStringList const& setup_options, QString* why)
{
    QString error;
    if (!apply_bus_setup(BusFolder(state_dir_),
                         QStringList{QStringLiteral("--devices"), QString::number(devices), QStringLiteral("--reset")}
                             + setup_options,
                         &error)) {
        *why = QStringLiteral("set-up refused: ") + error;
        return false;
    }
    return serve(why);
}

bool EmulatorSession::serve(QString* why)
{
    harness_.setProgram(QStringLiteral(DFUSE_EMULATOR));
    harness_.setArguments({QStringLiteral("serve"), state_dir_});
    harness_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    harness_.start();
    QByteArray printed;
    QElapsedTimer timer;
    timer.start();
    // Standard output is collected until the "ready" line; each wait and the whole loop are
    // bounded by the start timeout, so a harness that prints nothing fails after ten seconds.
    while (!printed.contains("ready\n")) {
        if (timer.elapsed() > harness_start_timeout_ms || !harness_.waitForReadyRead(harness_start_timeout_ms)) {
            *why = QStringLiteral("the emulator did not start: ") + harness_.errorString()
                 + QStringLiteral(" / ") + QString::fromLocal8Bit(printed);
            return false;
        }
        printed += harness_.readAllStandardOutput();
    }
    // The values are saved before the harness's lines overwrite them, so the destructor can put
    // them back.
    saved_umockdev_dir_ = qgetenv("UMOCKDEV_DIR");
    saved_preload_ = qgetenv("LD_PRELOAD");
    if (!qEnvironmentVariableIsSet("UMOCKDEV_DIR"))
        saved_umockdev_dir_ = QByteArray();
    if (!qEnvironmentVariableIsSet("LD_PRELOAD"))
        saved_preload_ = QByteArray();
    // Every printed line with a name before '=' becomes a variable here: "UMOCKDEV_DIR=/tmp/x"
    // sets UMOCKDEV_DIR to "/tmp/x", while "ready" and empty lines are skipped.
    for (QByteArray const& line : printed.split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            qputenv(line.left(eq).constData(), line.mid(eq + 1));
    }
    env_set_ = true;
    return true;
}

bool EmulatorSession::setup(QStringList const& options)
{
    QString error;
    return apply_scenario_setup(state(), options, &error);
}

namespace {

bool wait_for_lines(StateFolder const& state, QString const& prefix, int count, int timeout_ms)
{
    QElapsedTimer timer;
    timer.start();
    // The log is read again every 20 ms until enough matching lines are there or the time is up.
    while (state.log_lines_starting(prefix).size() < count) {
        if (timer.elapsed() > timeout_ms)
            return false;
        QThread::msleep(log_poll_interval_ms);
    }
    return true;
}

} // namespace

int EmulatorSession::count_log(QString const& prefix) const
{
    return state().log_lines_starting(prefix).size();
}

bool EmulatorSession::wait_for_log(QString const& prefix, int count, int timeout_ms) const
{
    return wait_for_lines(state(), prefix, count, timeout_ms);
}

bool EmulatorSession::wait_for_log_of(int port, QString const& prefix, int count, int timeout_ms) const
{
    return wait_for_lines(device(port), prefix, count, timeout_ms);
}

} // namespace Emulator
