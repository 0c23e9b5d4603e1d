// ScanPacing: the pause before the next scan, the bucket that paces storms of events, and the check that events keep coming.
#include "sm/scan_pacing.h"

#include <algorithm>

namespace {

constexpr qint64 milli_per_scan = 1000;
constexpr qint64 full_bucket_milli = ScanPacing::burst_scans * milli_per_scan;

} // namespace

void ScanPacing::use_events()
{
    using_events_ = true;
    have_previous_ = false;
    unannounced_since_ms_ = -1;
    bucket_ms_ = -1;
}

bool ScanPacing::stop_using_events()
{
    const bool was = using_events_;
    using_events_ = false;
    scan_due_ = false;
    return was;
}

void ScanPacing::note_event()
{
    if (!using_events_)
        return;
    ++events_;
    scan_due_ = true;
    // The change a scan saw first has now been announced.
    unannounced_since_ms_ = -1;
}

qint64 ScanPacing::bucket_at(qint64 now_ms) const
{
    if (bucket_ms_ < 0)
        return full_bucket_milli;
    const qint64 gained = std::max<qint64>(0, now_ms - bucket_ms_) * milli_per_scan / storm_scan_interval_ms;
    return std::min(full_bucket_milli, bucket_milli_ + gained);
}

qint64 ScanPacing::pause_left_ms(qint64 paused_ms, qint64 now_ms, int cadence_ms, Wait wait, int safety_net_ms) const
{
    if (!using_events_ || wait == Wait::retry)
        return cadence_ms - paused_ms;
    const qint64 safety_net_left_ms = std::max(cadence_ms, safety_net_ms) - paused_ms;
    if (!scan_due_)
        return safety_net_left_ms;
    // Until the bucket holds a whole scan, rounded up: never a scan before it does.
    const qint64 missing = milli_per_scan - bucket_at(now_ms);
    const qint64 token_left_ms =
        missing <= 0 ? 0 : (missing * storm_scan_interval_ms + milli_per_scan - 1) / milli_per_scan;
    return std::min(token_left_ms, safety_net_left_ms);
}

void ScanPacing::scan_started(qint64 now_ms)
{
    scan_due_ = false;
    events_at_this_start_ = events_;
    // A scan that did not wait for the bucket (a poll, a retry) leaves it empty, no less.
    bucket_milli_ = std::max<qint64>(0, bucket_at(now_ms) - milli_per_scan);
    bucket_ms_ = now_ms;
}

bool ScanPacing::scan_finished(QStringList const& serials, bool listing_failed, qint64 now_ms)
{
    if (!using_events_ || listing_failed)
        return false;
    if (unannounced_since_ms_ >= 0 && now_ms - unannounced_since_ms_ >= late_event_grace_ms) {
        stop_using_events();
        return true;
    }
    // Any event since the scan before this one began may have announced the change.
    const bool announced = events_ > events_at_previous_start_;
    if (have_previous_ && serials != previous_serials_ && !announced && unannounced_since_ms_ < 0)
        unannounced_since_ms_ = now_ms;
    have_previous_ = true;
    previous_serials_ = serials;
    events_at_previous_start_ = events_at_this_start_;
    return false;
}
