// ScanPacing: the pause before the next scan and the check that hotplug events keep coming.
#include "sm/scan_pacing.h"

#include <algorithm>

void ScanPacing::use_events()
{
    using_events_ = true;
    have_previous_ = false;
    unannounced_since_ms_ = -1;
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

int ScanPacing::pause_ms(int cadence_ms, Wait wait, int safety_net_ms) const
{
    if (!using_events_ || wait == Wait::retry || scan_due_)
        return cadence_ms;
    return std::max(cadence_ms, safety_net_ms);
}

void ScanPacing::scan_started()
{
    scan_due_ = false;
    events_at_this_start_ = events_;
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
