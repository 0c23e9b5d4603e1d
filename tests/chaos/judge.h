// The soak's invariants, judged from one cycle's record: the device's own log and flash
// are the truth; the tool's view is held against them.
#pragma once

#include "emulator_events.h"
#include "plan.h"
#include "process_figures.h"
#include "tool_events.h"

#include <QMap>
#include <QStringList>

namespace Chaos {

// How long after the device settles the tool has to show what is plugged.
constexpr qint64 agreement_window_ms = 3000;
// Lines are stamped when the soak reads them, at most this much after they were written.
constexpr qint64 stamp_slack_ms = 150;

// What is plugged when the device has settled, as the tool ought to show it.
struct SettlePoint {
    qint64 ms = 0;
    View expected = View::none;
    QString plugged; // in words, for the verdict
    // The device plugged (empty: none, or not one the tool may name), and whether it was
    // held by another program or unreadable at some time in the cycle.
    QString serial;
    bool was_unusable = false;
};

// A "done" the tool claimed, with what the device's flash held at that moment.
struct DoneClaim {
    qint64 ms = 0;
    bool flash_equals_image = false;
    // The device the claim names (the command line); empty for the window, whose claim is
    // about the device it wrote last, or else the one plugged.
    QString serial;
};

// One run of the tool that ended in this cycle.
struct ToolEnd {
    qint64 ms = 0;
    bool requested = false;     // by the soak: a close, a signal
    qint64 requested_ms = -1;   // the first request to stop (Q, Escape) or to end
    bool by_signal = false;     // killed by a signal rather than exiting
    int code = 0;               // exit status, or the signal's number
    bool workdir_left = false;
    bool had_to_be_killed = false;
    // The run was one that ends by itself once its work is done (the command line's upgrade).
    bool ends_by_itself = false;
    // The front judged the exit status from the tool's own words: what is wrong with it.
    bool status_judged_by_front = false;
    QString status_verdict;
};

struct CycleRecord {
    Plan plan;
    // When the cycle began, on the soak's clock: times in verdicts count from here.
    qint64 start_ms = 0;
    int image_bytes = 0;
    // Every device plugged in this cycle, by serial.
    QMap<QString, DeviceKind> devices;
    QList<EmulatorEvent> emulator;
    // The tool's events, beginning with what it showed when the cycle began.
    QList<ToolEvent> tool;
    // A key presses, which turn the install button over by hand.
    QList<qint64> a_presses;
    QList<DoneClaim> claims;
    QList<SettlePoint> settles;
    QList<ToolEnd> ends;
    // Whether a tool ran at all in this cycle (and from when).
    qint64 tool_started_ms = -1;
    // The window keeps one view with an install button, shown when offered; the command
    // line names the device in each word it says, and its command is the go-ahead.
    bool window_views = true;
};

// Every broken invariant, one sentence each; empty when the cycle kept them all.
QStringList judge(CycleRecord const& record);

// Does the tool's shown state agree with what is plugged? `a_pressed` says that the
// install button was turned over by hand, and the flow has not set it since.
bool agrees(View expected, ShownState const& shown, bool a_pressed);
// Does a turn of the install button by hand still stand at `ms`: an A key pressed by then,
// after which the button changed only by that press (the flow has not set it since)?
bool turned_by_hand(CycleRecord const& record, qint64 ms);
// The same for the command line's last word about the device plugged: no button; a device
// it found unusable (held or unreadable at the time) may since have become usable.
bool word_agrees(View expected, View said, bool was_unusable);

// What the tool ought to show for one device that is the only one plugged and usable.
View expected_for(DeviceKind kind, bool presented_flash_equals_image);

// The device whose write the tool still has to answer for at `ms`: the last write before
// then ran to its end, and since then that very device (by its serial in the emulator's
// log) has not been read back over the whole image, nor has the tool said anything about
// it (the command line's word, either front's "not verified"). Empty when there is none.
QString awaited_written_device(CycleRecord const& record, qint64 ms);

bool may_be_written(DeviceKind kind);

// Descriptors and threads never above the first figures, resident memory at most
// `rss_growth_limit_kb` above them.
constexpr long rss_growth_limit_kb = 8 * 1024;
QStringList resource_violations(ProcessFigures const& first, ProcessFigures const& now);

} // namespace Chaos
