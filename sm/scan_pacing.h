// ScanPacing: how long the worker pauses before its next scan, with or without hotplug events to wake it.
#pragma once

#include <QStringList>
#include <QtGlobal>

// Without hotplug events the worker polls at its fixed pauses. While events arrive, an
// event makes a scan due at once and the pauses grow to a safety-net poll. A scan that
// sees the devices change although no event came since the scan before it began means
// that events are being missed; if no event turns up within a grace time to announce it
// late, events are not relied on any more and the fixed pauses come back for good.
//
// Not thread-safe: the worker guards it with its own mutex.
class ScanPacing {
public:
    // Longest pause between two scans while hotplug events are relied on.
    static constexpr int safety_net_pause_ms = 10000;
    // How late an event may announce a change that a scan saw first (udev runs its rules
    // before it tells, while the listing already shows the device).
    static constexpr qint64 late_event_grace_ms = 2000;

    // Hotplug events will be delivered from now on.
    void use_events();
    // No more events will come; true if they were relied on until now.
    bool stop_using_events();
    bool using_events() const { return using_events_; }

    // A USB device came or went: a scan is due.
    void note_event();
    bool scan_due() const { return scan_due_; }

    // The pause before the next scan: `cadence_ms` without events, the safety net with them.
    int pause_ms(int cadence_ms) const;

    void scan_started();
    // `serials` are the devices that the scan listed. True when this scan shows that
    // events are being missed: from then on the fixed pauses apply.
    bool scan_finished(QStringList const& serials, qint64 now_ms);

private:
    bool using_events_ = false;
    bool scan_due_ = false;
    quint64 events_ = 0;
    quint64 events_at_previous_start_ = 0;
    quint64 events_at_this_start_ = 0;
    bool have_previous_ = false;
    QStringList previous_serials_;
    // When a scan saw a change that no event announced; -1 when none is pending.
    qint64 unannounced_since_ms_ = -1;
};
