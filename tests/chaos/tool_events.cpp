// Reading the window's log lines as what the tool shows.
#include "tool_events.h"

#include <QRegularExpression>

namespace Chaos {

namespace {

// A failed write, told in the log. The window's texts are the user's and may be
// translated; the log line says it in English, in words such as these.
const QRegularExpression failed_write_told(
    QStringLiteral("(?i)(firmware (was |has )?not (been )?(written|installed)|(download|write|writing|upgrade)[^\"]{0,60}\\bfail)"));
// The runner's own lines quote dfu-util's output, which may hold the same words.
const QRegularExpression runner_line(QStringLiteral("^(Start |Exit with|Its standard error|waitForFinished|Abandoned)"));
// Written but not verified, in the sequence's log line (naming the device) or the worker's.
const QRegularExpression unverified_told(
    QStringLiteral("^(?:The firmware was written to (\\S+), but not verified|SM_A: The firmware image was written, but not "
                   "verified)"));
// Group 1 is the awaited serial and group 2 the list, which the parser splits on ", ". The `$`
// anchor means a line with anything after "them" does not match and gives no event.
const QRegularExpression others_named(
    QStringLiteral("^SM_A: The written device (\\S+) has not come back; listed instead: (.*)\\. Nothing is done to them$"));

} // namespace

// Each View value has its own text. The empty string after the switch is reached only for a value
// outside the enum.
QString view_text(View view)
{
    switch (view) {
    case View::none: return QStringLiteral("no device");
    case View::offered: return QStringLiteral("upgrade offered");
    case View::working: return QStringLiteral("writing or verifying");
    case View::done: return QStringLiteral("done");
    case View::refused_product: return QStringLiteral("refused (product)");
    case View::refused_blank: return QStringLiteral("refused (blank identity)");
    case View::stopped: return QStringLiteral("stopped");
    case View::unusable: return QStringLiteral("unusable");
    case View::awaiting: return QStringLiteral("awaiting the written device");
    }
    return QString();
}

// The others_named text joins the list with ", ", the separator the parser splits on, so a parsed
// list reads back as the log wrote it. unverified_told leaves out the parentheses when the serial
// is empty, as it is for the worker's line.
QString ToolEvent::text() const
{
    switch (kind) {
    case view: return QStringLiteral("view: ") + view_text(state);
    case button: return on ? QStringLiteral("button: on") : QStringLiteral("button: off");
    case consent: return QStringLiteral("go-ahead");
    case done_claim: return QStringLiteral("done claimed");
    case failed_told: return QStringLiteral("failed write told");
    case stop_seen: return QStringLiteral("stopped");
    case started: return QStringLiteral("started");
    case awaiting: return QStringLiteral("awaiting the written device");
    case written_back: return QStringLiteral("written device back");
    case others_named:
        return QStringLiteral("named while waiting for %1: %2").arg(serial, others.join(QStringLiteral(", ")));
    case unverified_told:
        return serial.isEmpty() ? QStringLiteral("unverified told") : QStringLiteral("unverified told (%1)").arg(serial);
    }
    return QString();
}

// The patterns are tried in a fixed order and the first that matches wins, so a line gives at most
// one branch's events. A list is returned because the B6 line gives two events: the view and the
// claim.
QList<ToolEvent> parse_window_log_line(QString const& line)
{
    // Only a single digit followed by ':' matches. B5 and any other digit without a case below
    // give no event.
    static const QRegularExpression entered(QStringLiteral("^SM_B: entered B(\\d):"));
    QList<ToolEvent> events;
    // The returned pointer stays valid only until the next append. The callers below use it at
    // once to fill in the serial or the list.
    auto add = [&](ToolEvent::Kind kind, View state = View::none, bool on = false) {
        ToolEvent e;
        e.kind = kind;
        e.state = state;
        e.on = on;
        events << e;
        return &events.last();
    };
    // B2 and B7 both read as an offer, and B3 and B4 both read as working. B6 is the only state
    // that also yields a done claim.
    if (const auto m = entered.match(line); m.hasMatch()) {
        switch (m.captured(1).toInt()) {
        case 1: add(ToolEvent::view, View::none); break;
        case 2:
        case 7: add(ToolEvent::view, View::offered); break;
        case 3:
        case 4: add(ToolEvent::view, View::working); break;
        case 6:
            add(ToolEvent::view, View::done);
            add(ToolEvent::done_claim);
            break;
        case 8: add(ToolEvent::view, View::refused_product); break;
        case 9: add(ToolEvent::view, View::refused_blank); break;
        default: break;
        }
    } else if (line == QLatin1String("Download  enabled")) {
        add(ToolEvent::button, View::none, true);
    } else if (line == QLatin1String("Download  disabled")) {
        add(ToolEvent::button, View::none, false);
    } else if (line == QLatin1String("Install clicked")) {
        add(ToolEvent::consent);
    } else if (line == QLatin1String("Trying to stop sm_A")) {
        add(ToolEvent::stop_seen);
    } else if (line == QLatin1String("Starting sm_A")) {
        add(ToolEvent::started);
    } else if (line == QLatin1String("SM_A: /sig_WaitingForWrittenDevice")) {
        add(ToolEvent::awaiting);
    } else if (line == QLatin1String("SM_A: /sig_WrittenDeviceBack")) {
        add(ToolEvent::written_back);
    } else if (const auto m = others_named.match(line); m.hasMatch()) {
        ToolEvent* e = add(ToolEvent::others_named);
        e->serial = m.captured(1);
        e->others = m.captured(2).split(QStringLiteral(", "));
    } else if (const auto m = unverified_told.match(line); m.hasMatch()) {
        add(ToolEvent::unverified_told)->serial = m.captured(1);
    } else if (!runner_line.match(line).hasMatch() && failed_write_told.match(line).hasMatch()) {
        add(ToolEvent::failed_told);
    }
    return events;
}

// Events are assumed to be in time order: the loop stops at the first one later than `ms`. A
// repeated view does not move view_since_ms. Only a view other than none ends a wait, so B1 after
// the awaiting event keeps it. A new awaiting event clears the names, and names are gathered only
// during a wait, each once. `stopped` is never cleared.
ShownState shown_at(QList<ToolEvent> const& events, qint64 ms)
{
    ShownState s;
    for (ToolEvent const& e : events) {
        if (e.ms > ms)
            break;
        if (e.kind == ToolEvent::view && e.state != s.view) {
            s.view = e.state;
            s.view_since_ms = e.ms;
            if (e.state != View::none)
                s.awaiting = false;
        } else if (e.kind == ToolEvent::awaiting) {
            s.awaiting = true;
            s.named.clear();
        } else if (e.kind == ToolEvent::written_back) {
            s.awaiting = false;
        } else if (e.kind == ToolEvent::others_named && s.awaiting) {
            for (QString const& other : e.others)
                if (!s.named.contains(other))
                    s.named << other;
        } else if (e.kind == ToolEvent::button) {
            s.button_enabled = e.on;
        } else if (e.kind == ToolEvent::stop_seen) {
            s.stopped = true;
        }
    }
    return s;
}

} // namespace Chaos
