// A front end of the tool as the soak drives it: started, read and acted on; the window
// (--front gui) is one driver, the command line (--front cli) another.
#pragma once

#include "plan.h"
#include "tool_events.h"

#include <QProcessEnvironment>
#include <QStringList>

#include <memory>

namespace Chaos {

class FrontEnd {
public:
    virtual ~FrontEnd() = default;

    virtual QString name() const = 0;
    // Starts the tool with `env`; it has started polling once it reports `started`.
    virtual bool start(QProcessEnvironment const& env, QString* why) = 0;
    // Whatever the front needs after the start to act on the tool (the window on screen).
    virtual bool ready(QString* why) = 0;
    virtual bool running() = 0;
    virtual qint64 pid() const = 0;
    // Waits up to `ms` for output. The tool's complete lines since the last call, as
    // printed (`lines`) and as events (unstamped).
    virtual void wait_for_output(int ms) = 0;
    virtual QList<ToolEvent> read_events(QStringList* lines) = 0;
    virtual bool supports(ActionKind action) const = 0;
    // Carries out a user action; false with `why` when it could not be made.
    virtual bool perform(ActionKind action, QString* why) = 0;
    // Once it ended: by a signal (`code` its number) or with exit status `code`.
    virtual void end_status(bool* by_signal, int* code) const = 0;
    virtual void kill() = 0;
};

struct FrontPrograms {
    QString tool;         // the window's executable
    QString close_window; // asks a window to close as a window manager does
};

// The driver named `name`, or none with `why` when it cannot run here.
std::unique_ptr<FrontEnd> make_front(QString const& name, FrontPrograms const& programs, QString* why);

} // namespace Chaos
