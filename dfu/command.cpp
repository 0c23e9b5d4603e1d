// The command table and the process runner.
#include "dfu/command.h"

#include "dfu/child_output.h"

#include <QDebug>
#include <QProcess>

#include <atomic>

#include <signal.h>
#include <unistd.h>

namespace DFU {

QString Command::path;

std::map<CmdID, Command> commands = {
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

Command::operator QString() const
{
    return program + QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')');
}

namespace {

std::atomic<bool> read_only_runs_cancelled{false};

// Children run in a process group of their own, so that a Ctrl-C in the terminal,
// which signals the whole foreground group, cannot cut a firmware download short.
class ChildProcess : public QProcess {
protected:
    void setupChildProcess() override { ::setpgid(0, 0); }
};

QString decode_output(QByteArray bytes)
{
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromUtf8(bytes);
}

} // namespace

void cancel_read_only_runs()
{
    read_only_runs_cancelled = true;
}

CommandResult run_command(CmdID id, QStringList const& extra)
{
    return run_command(id, extra, OutputLineHandler());
}

CommandResult run_command(CmdID id, QStringList const& extra, OutputLineHandler const& on_line)
{
    // Declared before the process, so that they outlive it and what it may still announce.
    OutputHead output(max_standard_output_bytes);
    OutputTail errors(max_standard_error_bytes);
    LineSplitter lines(on_line);
    ChildProcess process;
    Command const& row = commands.at(id);
    const QString program = Command::path.isEmpty() ? row.program : Command::path + QLatin1Char('/') + row.program;
    const QStringList arguments = row.args + extra;
    const bool cancellable = id != download_FW;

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
        errors.add(process.readAllStandardError());
    };
    QObject::connect(&process, &QProcess::readyReadStandardOutput, collect);
    QObject::connect(&process, &QProcess::readyReadStandardError, collect);

    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments, QIODevice::ReadWrite);
    if (!process.waitForStarted(-1)) {
        qInfo() << "Failed to start" << program << arguments << "reason:" << process.errorString();
        return {exit_code_not_started, QString()};
    }

    auto cancelled = [&]() { return cancellable && read_only_runs_cancelled; };
    int waited_ms = 0;
    bool logged_wait = false;
    while (!process.waitForFinished(run_cancel_poll_interval_ms)) {
        collect();
        if (process.state() == QProcess::NotRunning)
            break;
        if (cancelled()) {
            ::kill(-pid_t(process.processId()), SIGKILL);
            process.kill();
            process.waitForFinished(-1);
            qInfo() << "Abandoned" << program << arguments << "at shutdown";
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

    CommandResult result;
    result.output = decode_output(output.bytes());
    result.errors = decode_output(errors.bytes());
    result.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (output.overflowed()) {
        qInfo().noquote() << QStringLiteral("%1 wrote %2 bytes more on standard output than the %3 kept: "
                                            "the run counts as failed")
                                 .arg(program)
                                 .arg(output.dropped())
                                 .arg(max_standard_output_bytes);
        if (result.exit_code == 0)
            result.exit_code = exit_code_output_overflow;
    }
    if (process.exitStatus() != QProcess::NormalExit || result.exit_code != 0) {
        qInfo() << "Exit with" << result.exit_code << "from" << program << arguments
                << "returned:" << cut_for_log(result.output);
        if (!result.errors.isEmpty())
            qInfo() << "Its standard error:" << cut_for_log(result.errors);
    }
    return result;
}

} // namespace DFU
