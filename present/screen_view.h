// What the main window shows at one moment: the texts and states its presenter decided.
#pragma once

#include <QString>

struct ScreenView {
    enum class Bar { Hidden, Running, Full };
    enum class Focus { Status, Button, Bar };
    // How the window shows the status line or the notice: an error stands out, and is
    // titled so for a screen reader.
    enum class Severity { Normal, Error };

    // Plain text; a line feed starts a new line, longer lines wrap.
    QString status;
    // The status as assistive technology is told it: without a running count, so that a
    // screen reader does not repeat it every second. Empty: the same as `status`.
    QString spoken_status;
    // Why no upgrade is offered, on a line of its own; empty hides the line.
    QString reason;
    // What must not be missed (a write that failed), in place of the status and reason
    // lines while it is not empty; line feeds start new lines.
    QString notice;
    QString button;
    // The bar sits where the button is: while it shows, the button does not.
    Bar bar = Bar::Hidden;
    QString bar_text;
    // How long a running phase is expected to take, for a bar that follows the clock.
    double bar_expected_s = 0.0;
    Focus focus = Focus::Status;
    Severity severity = Severity::Normal;

    bool operator==(ScreenView const& other) const
    {
        return status == other.status && spoken_status == other.spoken_status && reason == other.reason
               && notice == other.notice && button == other.button && bar == other.bar
               && bar_text == other.bar_text && bar_expected_s == other.bar_expected_s && focus == other.focus
               && severity == other.severity;
    }
    bool operator!=(ScreenView const& other) const { return !(*this == other); }
};
