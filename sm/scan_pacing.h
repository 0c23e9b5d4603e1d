// ScanPacing: how long the worker pauses before its next scan, with or without hotplug events to wake it.
#pragma once

#include <QStringList>
#include <QtGlobal>

// Without hotplug events the worker polls at its fixed pauses. While events arrive, the
// pause that only waits for a device to be plugged grows to a safety-net poll, and an
// event ends it at once: a device plugged in or taken out is listed without delay, also
// right after a listing. Only a storm of events (a flapping hub) is paced, by a bucket of
// scans: it holds at most `burst_scans`, gains one every `storm_scan_interval_ms`, and
// every scan takes one from it; a scan that an event asks for waits until there is one.
// After a quiet time a storm thus costs a burst of two scans, then at most two a second.
// Pauses that wait for something else than a plug (a retry) keep the fixed pause.
//
// A scan that sees the devices change although no event came since the scan before it
// began means that events are being missed; if no event turns up within a grace time to
// announce it late, events are not relied on any more and the fixed pauses come back for
// good. A listing that failed shows no devices and takes no part in that judgement.
//
// Times are milliseconds of a monotonic clock. Not thread-safe: the worker guards it with
// its own mutex.
class ScanPacing {
public:
    // Longest pause between two scans while hotplug events are relied on.
    static constexpr int safety_net_pause_ms = 10000;
    // How late an event may announce a change that a scan saw first (udev runs its rules
    // before it tells, while the listing already shows the device).
    static constexpr qint64 late_event_grace_ms = 2000;
    // Scans that events may start one right after the other after a quiet time: a device
    // taken out and another plugged in, each listed at once.
    static constexpr int burst_scans = 2;
    // Once the burst is spent, events start a scan at most this often (two a second).
    static constexpr int storm_scan_interval_ms = 500;

    // What a pause waits for.
    enum class Wait {
        // Nothing is wrong and nothing changed: the next change is a plug, which a hotplug
        // event announces.
        plug,
        // A retry: after a failed listing, read or download, or a device that is there
        // but busy or unreadable. No event announces when it is worth trying again.
        retry,
    };

    // Hotplug events will be delivered from now on; the bucket starts full.
    void use_events();
    // No more events will come; true if they were relied on until now.
    bool stop_using_events();
    bool using_events() const { return using_events_; }

    // A USB device came, went or changed: a scan is due as soon as the bucket allows.
    void note_event();
    bool scan_due() const { return scan_due_; }

    // How much longer a pause that began `paused_ms` ago lasts at `now_ms` (0 or less:
    // scan now); asked again whenever an event comes during it. `cadence_ms` is the fixed
    // pause.
    qint64 pause_left_ms(qint64 paused_ms, qint64 now_ms, int cadence_ms, Wait wait,
                         int safety_net_ms = safety_net_pause_ms) const;

    // A scan begins at `now_ms`: it takes one from the bucket.
    void scan_started(qint64 now_ms);
    // `serials` are the devices that the scan listed; `listing_failed` when the listing
    // itself failed. True when this scan shows that events are being missed: from then on
    // the fixed pauses apply.
    bool scan_finished(QStringList const& serials, bool listing_failed, qint64 now_ms);

private:
    // What the bucket holds at `now_ms`, in thousandths of a scan.
    qint64 bucket_at(qint64 now_ms) const;

    bool using_events_ = false;
    bool scan_due_ = false;
    // The bucket, in thousandths of a scan, as it was at `bucket_ms_` (-1: full).
    qint64 bucket_milli_ = 0;
    qint64 bucket_ms_ = -1;
    quint64 events_ = 0;
    // Events counted when the last listing that did not fail began, and when this one began.
    quint64 events_at_previous_start_ = 0;
    quint64 events_at_this_start_ = 0;
    bool have_previous_ = false;
    QStringList previous_serials_;
    // When a scan saw a change that no event announced; -1 when none is pending.
    qint64 unannounced_since_ms_ = -1;
};
