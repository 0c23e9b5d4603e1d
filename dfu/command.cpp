// The command table and the process runner.
#include "dfu/command.h"

#include "dfu/child_output.h"
#include "dfu/dfu_util_link.h"
#include "dfu/writing_child.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QProcess>

#include <signal.h>
#include <unistd.h>

namespace DFU {

std::map<CmdID, Command> standard_commands()
{
    return {
    {version, {QStringLiteral("dfu-util"), {QStringLiteral("-V")}}},
    {list, {QStringLiteral("dfu-util"), {QStringLiteral("-d"), QStringLiteral("0483"), QStringLiteral("-l")}}},
    {upload_OTP,
     {QStringLiteral("dfu-util"),
      {QStringLiteral("-d"), QStringLiteral("0483"), QStringLiteral("-a"), QStringLiteral("2"), QStringLiteral("-s"),
       QStringLiteral("0x1FFF7800:512"), QStringLiteral("-U")}}},
    {upload_FW_info,
     {QStringLiteral("dfu-util"),
      {QStringLiteral("-d"), QStringLiteral("0483"), QStringLiteral("-a"), QStringLiteral("0"), QStringLiteral("-s"),
       QStringLiteral("0x08000000:2048"), QStringLiteral("-U")}}},
    {upload_FW,
     {QStringLiteral("dfu-util"),
      {QStringLiteral("-d"), QStringLiteral("0483"), QStringLiteral("-a"), QStringLiteral("0")}}},
    {download_FW,
     {QStringLiteral("dfu-util"),
      {QStringLiteral("-d"), QStringLiteral("0483"), QStringLiteral("-a"), QStringLiteral("0"), QStringLiteral("-s"),
       QStringLiteral("0x08000000:leave"), QStringLiteral("-D")}}},
    {setup_prepared_config, {QStringLiteral("dfu-util"), {}}},
    };
}

Command::operator QString() const
{
    return program + QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')');
}

namespace {

// Children run in a process group of their own, so that a Ctrl-C in the terminal,
// which signals the whole foreground group, does not reach them; the one that writes
// the device goes further and survives the tool itself.
class ChildProcess : public QProcess {
public:
    explicit ChildProcess(bool writes_device) : writes_device_(writes_device) {}

protected:
    void setupChildProcess() override
    {
        if (writes_device_)
            detach_writing_child();
        else
            ::setpgid(0, 0);
    }

private:
    const bool writes_device_;
};

// Ends a child and everything it started: each child leads a process group of its own.
void end_process_group(QProcess& process)
{
    ::kill(-pid_t(process.processId()), SIGKILL);
    process.kill();
    process.waitForFinished(-1);
}

QString seconds_text(int ms)
{
    return QString::number(ms / 1000.0);
}

QString decode_output(QByteArray bytes)
{
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromUtf8(bytes);
}

} // namespace

void DfuUtilLink::cancel_reads()
{
    reads_cancelled_ = true;
}

CommandResult DfuUtilLink::run_command(CmdID id, QStringList const& extra, OutputLineHandler const& on_line,
                                       WriteGuard* guard)
{
    const bool writes_device = id == download_FW;
    // Declared before the process, so that they outlive it and what it may still announce.
    OutputHead output(max_standard_output_bytes);
    OutputTail errors(max_standard_error_bytes);
    LineSplitter lines(on_line);
    // Time since the child last printed anything, on either channel.
    QElapsedTimer quiet;
    ChildProcess process(writes_device);
    Command const& row = commands_.at(id);
    const QString program = program_dir_.isEmpty() ? row.program : program_dir_ + QLatin1Char('/') + row.program;
    const QStringList arguments = row.args + extra;
    const bool cancellable = !writes_device;
    if (!writes_device)
        guard = nullptr;

    if (id != list)
        qInfo() << "Start " << program << arguments;

    // Both streams are drained as each piece arrives, also inside the blocking waits
    // below (QProcess announces every piece it reads there), so that neither QProcess nor
    // this runner ever holds more than one piece beyond the bounded keep. A child writing
    // much on standard error never blocks on a full pipe.
    auto collect = [&]() {
        const QByteArray fresh = process.readAllStandardOutput();
        output.add(fresh);
        lines.add(fresh);
        const QByteArray fresh_errors = process.readAllStandardError();
        errors.add(fresh_errors);
        if (!fresh.isEmpty() || !fresh_errors.isEmpty())
            quiet.restart();
    };
    QObject::connect(&process, &QProcess::readyReadStandardOutput, collect);
    QObject::connect(&process, &QProcess::readyReadStandardError, collect);

    process.setProcessChannelMode(QProcess::SeparateChannels);
    // Nothing is ever written to a child; the writer must not even hold the pipe.
    if (writes_device)
        process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments, QIODevice::ReadWrite);
    if (!process.waitForStarted(-1)) {
        qInfo() << "Failed to start" << program << arguments << "reason:" << process.errorString();
        CommandResult not_started(-1);
        not_started.failure = Failure(FailureKind::not_started,
                                      QStringLiteral("%1 could not be started: %2").arg(program, process.errorString()));
        return not_started;
    }

    quiet.start();
    auto cancelled = [&]() { return cancellable && reads_cancelled_; };
    bool ended_by_tool = false;
    int waited_ms = 0;
    bool logged_wait = false;
    while (!process.waitForFinished(run_cancel_poll_interval_ms)) {
        collect();
        if (process.state() == QProcess::NotRunning)
            break;
        if (cancelled()) {
            end_process_group(process);
            qInfo() << "Abandoned" << program << arguments << "at shutdown";
            ended_by_tool = true;
            break;
        }
        if (guard && (guard->end_requested() || quiet.elapsed() >= guard->silence_limit_ms())) {
            if (guard->end_requested())
                qInfo() << "Ending the firmware download: its end was requested";
            else
                qInfo().noquote() << QStringLiteral("dfu-util printed nothing for %1 s: ending the firmware download")
                                         .arg(seconds_text(guard->silence_limit_ms()));
            end_process_group(process);
            ended_by_tool = true;
            break;
        }
        waited_ms += run_cancel_poll_interval_ms;
        if (!logged_wait && waited_ms >= run_wait_logged_after_ms) {
            logged_wait = true;
            qInfo() << "waitForFinished(): Process did not finish in time, exit status:" << process.exitStatus()
                    << "and output:" << cut_for_log(decode_output(output.bytes()));
            qInfo() << "will wait again, forever";
        }
    }
    collect();
    lines.finish();

    const bool normal_exit = process.exitStatus() == QProcess::NormalExit;
    CommandResult result(normal_exit ? process.exitCode() : -1, decode_output(output.bytes()),
                         decode_output(errors.bytes()));
    if (ended_by_tool)
        result.failure = Failure(FailureKind::ended_by_tool, QStringLiteral("ended by the tool"));
    else if (!normal_exit)
        result.failure = Failure(FailureKind::crashed, QStringLiteral("dfu-util did not end by itself"));
    if (output.overflowed()) {
        qInfo().noquote() << QStringLiteral("%1 wrote %2 bytes more on standard output than the %3 kept: "
                                            "the run counts as failed")
                                 .arg(program)
                                 .arg(output.dropped())
                                 .arg(max_standard_output_bytes);
        if (result.ok())
            result.failure = Failure(FailureKind::output_overflow,
                                     QStringLiteral("more than %1 bytes on standard output").arg(max_standard_output_bytes));
    }
    // A run that does not count is logged with what it said, also one that exited 0 but
    // said too much.
    if (!result.ok()) {
        qInfo() << "Exit with" << result.exit_code << "from" << program << arguments
                << "returned:" << cut_for_log(result.output);
        if (!result.errors.isEmpty())
            qInfo() << "Its standard error:" << cut_for_log(result.errors);
    }
    return result;
}

} // namespace DFU
