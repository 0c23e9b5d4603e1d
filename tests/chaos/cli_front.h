// The command line as a bench technician runs it: `upgrade` for the device plugged in, or
// `watch` over a session of devices, read from its JSON results and ended by signals.
#pragma once

#include "front_end.h"

#include <QProcess>

namespace Chaos {

class CliFront : public FrontEnd {
public:
    explicit CliFront(FrontPrograms programs);
    ~CliFront() override;

    QString name() const override { return QStringLiteral("cli"); }
    bool start(QProcessEnvironment const& env, QString* why) override;
    bool ready(QString*) override { return true; }
    bool running() override;
    qint64 pid() const override;
    void wait_for_output(int ms) override;
    QList<ToolEvent> read_events(QStringList* lines) override;
    bool supports(ActionKind action) const override;
    bool ends_the_tool(ActionKind action) const override;
    bool perform(ActionKind action, QString* why) override;
    void end_status(bool* by_signal, int* code) const override;
    void kill() override;

    bool keeps_a_view() const override { return false; }
    void begin_cycle(Plan const& plan) override;
    bool must_restart_for(Plan const& plan) const override;
    bool keeps_running_after(Plan const& plan) const override;
    bool ends_by_itself() const override { return running_command_ == CliCommand::upgrade; }
    int written_device_wait_ms() const override;
    bool judges_its_status() const override { return true; }
    QString status_verdict(bool requested, int code) const override;

private:
    QStringList lines_of(QByteArray* partial, QByteArray const& more) const;

    FrontPrograms programs_;
    QProcess tool_;
    QByteArray partial_stdout_;
    QByteArray partial_stderr_;
    bool started_told_ = false;
    CliCommand next_command_ = CliCommand::watch;
    CliCommand running_command_ = CliCommand::watch;
    // The results the run printed, in order: its exit status follows from them.
    QStringList results_;
};

} // namespace Chaos
