// The window under X: started as a desktop user would, read from its log on standard
// error, clicked and typed at with xdotool, closed as a window manager closes it.
#pragma once

#include "front_end.h"

#include <QProcess>

namespace Chaos {

class GuiFront : public FrontEnd {
public:
    explicit GuiFront(FrontPrograms programs);
    ~GuiFront() override;

    QString name() const override { return QStringLiteral("gui"); }
    bool start(QProcessEnvironment const& env, QString* why) override;
    bool ready(QString* why) override;
    bool running() override;
    qint64 pid() const override;
    void wait_for_output(int ms) override;
    QList<ToolEvent> read_events(QStringList* lines) override;
    bool supports(ActionKind) const override { return true; }
    bool perform(ActionKind action, QString* why) override;
    void end_status(bool* by_signal, int* code) const override;
    void kill() override;

private:
    bool xdotool(QStringList const& arguments, QString* output, QString* why) const;
    bool point_at(int x, int y, QString* why) const;

    FrontPrograms programs_;
    QProcess tool_;
    QByteArray partial_line_;
    QString window_;
    int x_ = 0, y_ = 0, width_ = 0;
};

} // namespace Chaos
