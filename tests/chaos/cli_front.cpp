// Driving the command line: its process, its JSON results and its log, and the signals a
// technician's terminal sends.
#include "cli_front.h"

#include "cli_words.h"

#include <csignal>

namespace Chaos {

namespace {

constexpr int start_timeout_ms = 30000;
// How long the command line waits for a device, and for a written one to come back: longer
// than the longest re-attach delay the plans draw, short enough for a device that never
// comes back to be told within a cycle.
constexpr int cli_timeout_s = 20;

} // namespace

CliFront::CliFront(FrontPrograms programs) : programs_(std::move(programs)) {}

CliFront::~CliFront()
{
    kill();
}

void CliFront::begin_cycle(Plan const& plan)
{
    next_command_ = plan.cli_command;
}

bool CliFront::must_restart_for(Plan const& plan) const
{
    // A watch goes on from cycle to cycle; an upgrade is a run of its own.
    return running_command_ != CliCommand::watch || plan.cli_command != CliCommand::watch;
}

bool CliFront::keeps_running_after(Plan const& plan) const
{
    // A device that never comes back keeps a watch waiting for it until its timeout: the
    // technician ends the session instead of plugging the next device meanwhile.
    return running_command_ == CliCommand::watch && !plan.has(FaultKind::never_back);
}

int CliFront::written_device_wait_ms() const
{
    return cli_timeout_s * 1000;
}

bool CliFront::start(QProcessEnvironment const& env, QString* why)
{
    if (programs_.cli.isEmpty()) {
        *why = QStringLiteral("the command line vantrel-upgrade-cli is not built in this tree");
        return false;
    }
    partial_stdout_.clear();
    partial_stderr_.clear();
    results_.clear();
    started_told_ = false;
    running_command_ = next_command_;
    QStringList arguments{cli_command_text(running_command_)};
    if (running_command_ == CliCommand::upgrade)
        arguments << QStringLiteral("--wait");
    arguments << QStringLiteral("--json") << QStringLiteral("--verbose") << QStringLiteral("--timeout")
              << QString::number(cli_timeout_s);
    tool_.setProcessEnvironment(env);
    tool_.setProgram(programs_.cli);
    tool_.setArguments(arguments);
    tool_.setProcessChannelMode(QProcess::SeparateChannels);
    tool_.start();
    if (!tool_.waitForStarted(start_timeout_ms)) {
        *why = QStringLiteral("cannot start %1: %2").arg(programs_.cli, tool_.errorString());
        return false;
    }
    return true;
}

bool CliFront::running()
{
    if (tool_.state() == QProcess::NotRunning)
        return false;
    tool_.waitForFinished(0);
    return tool_.state() != QProcess::NotRunning;
}

qint64 CliFront::pid() const
{
    return tool_.processId();
}

void CliFront::wait_for_output(int ms)
{
    if (tool_.state() != QProcess::NotRunning)
        tool_.waitForReadyRead(ms);
}

QStringList CliFront::lines_of(QByteArray* partial, QByteArray const& more) const
{
    *partial += more;
    QStringList lines;
    int start = 0;
    for (int nl = partial->indexOf('\n'); nl >= 0; nl = partial->indexOf('\n', start)) {
        lines << QString::fromUtf8(partial->mid(start, nl - start));
        start = nl + 1;
    }
    partial->remove(0, start);
    return lines;
}

QList<ToolEvent> CliFront::read_events(QStringList* lines)
{
    QList<ToolEvent> events;
    // The command line has no polling line to wait for: it works once it runs.
    if (!started_told_) {
        started_told_ = true;
        ToolEvent e;
        e.kind = ToolEvent::started;
        events << e;
    }
    for (QString const& line : lines_of(&partial_stdout_, tool_.readAllStandardOutput())) {
        if (lines)
            *lines << QStringLiteral("json: ") + line;
        const CliResult result = parse_cli_result(line);
        if (result.valid)
            results_ << result.result;
        events << cli_result_events(result);
    }
    const QStringList log = lines_of(&partial_stderr_, tool_.readAllStandardError());
    if (lines)
        *lines << log;
    return events;
}

bool CliFront::supports(ActionKind action) const
{
    // No button, no keys but Ctrl-C: Q and Escape stand for it.
    return action != ActionKind::click && action != ActionKind::key_a;
}

bool CliFront::ends_the_tool(ActionKind action) const
{
    return supports(action);
}

bool CliFront::perform(ActionKind action, QString* why)
{
    int signal_number = 0;
    switch (action) {
    case ActionKind::key_q:
    case ActionKind::key_escape: signal_number = SIGINT; break; // Ctrl-C at its terminal
    case ActionKind::close_window:                                // its terminal closed
    case ActionKind::sighup: signal_number = SIGHUP; break;
    case ActionKind::sigterm: signal_number = SIGTERM; break;
    default: *why = QStringLiteral("the command line has no such action"); return false;
    }
    if (!running() || ::kill(pid_t(pid()), signal_number) != 0) {
        *why = QStringLiteral("the command line is not running");
        return false;
    }
    return true;
}

void CliFront::end_status(bool* by_signal, int* code) const
{
    *by_signal = tool_.exitStatus() == QProcess::CrashExit;
    *code = tool_.exitCode();
}

QString CliFront::status_verdict(bool requested, int code) const
{
    return cli_status_verdict(running_command_, results_, requested, code);
}

void CliFront::kill()
{
    if (tool_.state() == QProcess::NotRunning)
        return;
    tool_.kill();
    tool_.waitForFinished();
}

} // namespace Chaos
