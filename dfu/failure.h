// Failure: why a dfu-util run, or a device operation made of runs, did not deliver, with what each level was doing.
#pragma once

#include <QString>
#include <QStringList>

namespace DFU {

// The kinds a caller decides by; the words are only for the log.
enum class FailureKind {
    none,
    // The program could not be started (missing, not executable, no room for a process).
    not_started,
    // It ended by itself with a status other than 0.
    exit_status,
    // It did not end by itself: killed by a signal from outside, or crashed.
    crashed,
    // The tool ended it: at a stop, a write that fell silent, or a write the user insisted on ending.
    ended_by_tool,
    // It ended well, but wrote more on standard output than the runner keeps: what a parser
    // would read is incomplete.
    output_overflow,
    // It reported success but delivered no data, or too little.
    missing_data,
};

// A failure gains context on its way up, each level saying what it was doing
// ("reading the identity of 3276365D3133: reading the OTP area: dfu-util exited with status 74"),
// so that the one who tells it knows where it came from without re-deciding anything.
class Failure {
public:
    Failure() = default;
    Failure(FailureKind kind, QString what) : kind_(kind), what_(std::move(what)) {}

    FailureKind kind() const { return kind_; }
    bool failed() const { return kind_ != FailureKind::none; }
    explicit operator bool() const { return failed(); }

    // What the level above was doing; nothing for no failure.
    Failure& prefix(QString const& context)
    {
        if (failed())
            context_.prepend(context);
        return *this;
    }
    Failure prefixed(QString const& context) const
    {
        Failure copy = *this;
        return copy.prefix(context);
    }

    // The levels' words, outermost first, then what went wrong; empty for no failure.
    QString text() const
    {
        if (!failed())
            return QString();
        QStringList parts = context_;
        parts << what_;
        return parts.join(QStringLiteral(": "));
    }

private:
    FailureKind kind_ = FailureKind::none;
    QString what_;
    QStringList context_;
};

} // namespace DFU
