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
    // The action asks the tool to end (rather than to act within it).
    virtual bool ends_the_tool(ActionKind action) const
    {
        return action == ActionKind::close_window || action == ActionKind::sigterm || action == ActionKind::sighup;
    }
    // Carries out a user action; false with `why` when it could not be made.
    virtual bool perform(ActionKind action, QString* why) = 0;
    // Once it ended: by a signal (`code` its number) or with exit status `code`.
    virtual void end_status(bool* by_signal, int* code) const = 0;
    virtual void kill() = 0;

    // The window shows one view of the device at a time, with its install button, for as
    // long as it runs; the command line says one word per device when it is done with it.
    virtual bool keeps_a_view() const { return true; }
    // Told the cycle's plan before the cycle: the command line takes its command from it.
    virtual void begin_cycle(Plan const&) {}
    // The tool still running from the last cycle must end before this cycle's plan.
    virtual bool must_restart_for(Plan const&) const { return false; }
    // Once the cycle's device is gone, the tool may go on to the next cycle.
    virtual bool keeps_running_after(Plan const&) const { return true; }
    // The run started last ends by itself once its work is done.
    virtual bool ends_by_itself() const { return false; }
    // How long the tool waits by itself for a device it wrote to come back before it says
    // it was not verified; negative: until it is ended (the window).
    virtual int written_device_wait_ms() const { return -1; }
    // The front judges the exit status from the tool's own words (status_verdict) instead
    // of the window's rule.
    virtual bool judges_its_status() const { return false; }
    // What is wrong with the exit status of the run that ended; empty when it fits.
    virtual QString status_verdict(bool /*requested*/, int /*code*/) const { return QString(); }
};

struct FrontPrograms {
    QString tool;         // the window's executable
    QString close_window; // asks a window to close as a window manager does
    QString cli;          // the command line's executable; empty when it is not built
};

// The driver named `name`, or none with `why` when it cannot run here.
std::unique_ptr<FrontEnd> make_front(QString const& name, FrontPrograms const& programs, QString* why);

} // namespace Chaos
