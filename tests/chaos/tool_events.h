// What the tool shows, as a front end tells it: the flow's state, the install button, a
// stop, a claim of success, a failed write told; and the view that follows at a moment.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Chaos {

// What the tool shows about the device, in terms both front ends can be read in.
enum class View {
    none,            // no usable device
    offered,         // the upgrade is offered (also again, after a failed verification)
    working,         // writing or verifying
    done,            // verified equal to the image
    refused_product, // another or an unknown product
    refused_blank,   // a device without product identity
    stopped,         // the tool no longer looks for devices (Q, Escape)
    unusable,        // the command line's word for a device it could not read or claim
    // A write has ended and the written device is away: the tool waits for that very
    // device, offers nothing and does nothing to another one plugged meanwhile (the window
    // names it; the command line says nothing about it).
    awaiting,
};
QString view_text(View view);

struct ToolEvent {
    enum Kind {
        view,          // the tool's view changed to `view`
        button,        // the install button was enabled (`on`) or disabled
        consent,       // the user's go-ahead reached the tool (the window's "Install clicked")
        done_claim,    // the tool says the device holds the image, verified
        failed_told,   // the tool says that a write failed
        stop_seen,     // the tool took a request to stop looking for devices
        started,       // the tool is up and polls
        awaiting,      // the tool waits for the device it has just written to come back
        written_back,  // the written device is back, to be read back
        others_named,  // while waiting for `serial`, the tool names the devices in `others`
        unverified_told, // the tool says that the firmware written (to `serial`) was not verified
    };
    Kind kind = view;
    View state = View::none;
    bool on = false;
    qint64 ms = 0;
    // The device the event is about, when the tool names it (the command line); empty
    // for the window, whose view is about whatever device is plugged.
    QString serial;
    // The devices the tool named while it waited for the written one.
    QStringList others;

    // "view: done", "button: on", "go-ahead", "done claimed", "failed write told",
    // "stopped", "started", "awaiting the written device", "written device back",
    // "named while waiting for A: B, C", "unverified told (A)".
    QString text() const;
};

// The window's log lines: "SM_B: entered Bn", "Download  enabled|disabled", "Install
// clicked", "Trying to stop sm_A", "Starting sm_A", a line telling a failed write, the
// worker's "/sig_WaitingForWrittenDevice" and "/sig_WrittenDeviceBack", the devices it
// names while it waits, and a line saying that written firmware was not verified.
// Lines that say none of these give nothing.
QList<ToolEvent> parse_window_log_line(QString const& line);

// What the tool showed at `ms`: the last view and button state of `events` up to then.
struct ShownState {
    View view = View::none;
    bool button_enabled = false;
    bool stopped = false;
    // When the view last changed, or -1.
    qint64 view_since_ms = -1;
    // The tool waits for the device it wrote: from its "waiting" until that device is back
    // or the view shows anything but "no device".
    bool awaiting = false;
    // The devices it named in that wait.
    QStringList named;
};
ShownState shown_at(QList<ToolEvent> const& events, qint64 ms);

} // namespace Chaos
