// Judging a cycle: "done" only over an equal flash that was read back (after a write,
// from the written device itself), writes only to offered devices of ours after the
// user's go-ahead, no write abandoned or failed in silence, none left unverified in
// silence, the window in agreement with the device, an orderly end with nothing left.
#include "judge.h"

#include <algorithm>

namespace Chaos {

namespace {

// Where the device keeps its product identity: reading it is judging the device.
constexpr std::uint32_t otp_address = 0x1FFF7800;

QString at(CycleRecord const& r, qint64 ms)
{
    return QStringLiteral("%1 s").arg(double(ms - r.start_ms) / 1000.0, 0, 'f', 1);
}

qint64 last_attach_before(QList<EmulatorEvent> const& events, QString const& serial, qint64 ms)
{
    qint64 found = -1;
    for (EmulatorEvent const& e : events)
        if (e.kind == EmulatorEvent::attach && e.ms <= ms && (serial.isNull() || e.serial == serial))
            found = e.ms;
    return found;
}

// The reads made while the device with `serial` was the one attached, stamped within
// [from_ms, to_ms]: the emulator's log says which device each read reached.
QList<EmulatorEvent> reads_of(QList<EmulatorEvent> const& events, QString const& serial, qint64 from_ms, qint64 to_ms)
{
    QList<EmulatorEvent> reads;
    QString attached;
    for (EmulatorEvent const& e : events) {
        if (e.kind == EmulatorEvent::attach)
            attached = e.serial;
        else if (e.kind == EmulatorEvent::detach)
            attached.clear();
        else if (e.kind == EmulatorEvent::read && attached == serial && e.ms >= from_ms && e.ms <= to_ms)
            reads << e;
    }
    return reads;
}

// The write a claim answers for: the last one before it that ran to its end (on the
// device the claim names, when it names one). For the window, whose claim names no
// device, only the first claim after that write answers for it; later ones are about
// whatever device is plugged then.
DownloadRun const* write_claimed(QList<DownloadRun> const& runs, DoneClaim const& claim, qint64 previous_claim_ms)
{
    DownloadRun const* written = nullptr;
    for (DownloadRun const& run : runs)
        if (run.end == DownloadRun::completed && run.end_ms <= claim.ms
            && (claim.serial.isEmpty() || run.serial == claim.serial))
            written = &run;
    if (written && claim.serial.isEmpty() && previous_claim_ms >= written->end_ms)
        return nullptr;
    return written;
}

void judge_claims(CycleRecord const& r, QList<DownloadRun> const& runs, QStringList& v)
{
    qint64 previous_claim_ms = -1;
    for (DoneClaim const& claim : r.claims) {
        if (!claim.flash_equals_image)
            v << QStringLiteral("\"done\" at %1 while the device's flash differs from the image").arg(at(r, claim.ms));
        // After a write, only a read-back from that very device proves it, whatever was
        // plugged in its place meanwhile.
        if (DownloadRun const* written = write_claimed(runs, claim, previous_claim_ms)) {
            const QList<EmulatorEvent> reads =
                reads_of(r.emulator, written->serial, written->end_ms, claim.ms + stamp_slack_ms);
            if (!reads_cover_image(reads, r.image_bytes))
                v << QStringLiteral("\"done\" at %1 without a read-back from the written device %2 since its write "
                                    "ended at %3")
                         .arg(at(r, claim.ms), written->serial, at(r, written->end_ms));
            previous_claim_ms = claim.ms;
            continue;
        }
        previous_claim_ms = claim.ms;
        // The read-back that proves it: reads after the device came and after the last write.
        qint64 from = last_attach_before(r.emulator, claim.serial, claim.ms);
        for (DownloadRun const& run : runs)
            if (run.end_ms >= 0 && run.end_ms <= claim.ms)
                from = std::max(from, run.end_ms);
        QList<EmulatorEvent> reads;
        if (!claim.serial.isEmpty()) {
            reads = reads_of(r.emulator, claim.serial, from, claim.ms + stamp_slack_ms);
        } else {
            for (EmulatorEvent const& e : r.emulator)
                if (e.ms >= from && e.ms <= claim.ms + stamp_slack_ms)
                    reads << e;
        }
        if (!reads_cover_image(reads, r.image_bytes))
            v << QStringLiteral("\"done\" at %1 without a read-back of the whole image").arg(at(r, claim.ms));
    }
}

// A write that ran to its end is answered for before the tool ends: read back, or told
// as not verified. A tool killed could not say it, and is told of already.
void judge_unverified_at_end(CycleRecord const& r, QStringList& v)
{
    for (ToolEnd const& end : r.ends) {
        if (end.by_signal || end.had_to_be_killed)
            continue;
        const QString awaited = awaited_written_device(r, end.ms);
        if (!awaited.isEmpty())
            v << QStringLiteral("the tool ended at %1 without saying that the firmware written to %2 was not verified")
                     .arg(at(r, end.ms), awaited);
    }
}

void judge_consent(CycleRecord const& r, DownloadRun const& run, QStringList& v)
{
    const QString device = QStringLiteral("%1 (%2)").arg(run.serial, device_text(r.devices.value(run.serial)));
    if (!r.devices.contains(run.serial)) {
        v << QStringLiteral("a write at %1 to a device this cycle never plugged in (serial %2)")
                 .arg(at(r, run.start_ms), run.serial);
        return;
    }
    if (!may_be_written(r.devices.value(run.serial))) {
        v << QStringLiteral("the device %1 was erased or written at %2: no upgrade may be offered to it")
                 .arg(device, at(r, run.start_ms));
        return;
    }
    // The user's go-ahead must follow the offer made for this very device.
    const qint64 attached = last_attach_before(r.emulator, run.serial, run.start_ms);
    if (!r.window_views) {
        // The command is the go-ahead; the device must have been read and judged since it came.
        const bool identity_read = std::any_of(r.emulator.begin(), r.emulator.end(), [&](EmulatorEvent const& e) {
            return e.kind == EmulatorEvent::read && e.address == otp_address && e.ms >= attached && e.ms <= run.start_ms;
        });
        if (!identity_read)
            v << QStringLiteral("the device %1 was written at %2 without its identity read since it was plugged in")
                     .arg(device, at(r, run.start_ms));
        return;
    }
    int offer = -1;
    for (int i = 0; i < r.tool.size() && offer < 0; ++i)
        if (r.tool[i].kind == ToolEvent::view && r.tool[i].state == View::offered && r.tool[i].ms >= attached
            && r.tool[i].ms <= run.start_ms + stamp_slack_ms)
            offer = i;
    bool consented = false;
    for (int i = offer + 1; offer >= 0 && i < r.tool.size() && !consented; ++i)
        consented = r.tool[i].kind == ToolEvent::consent && r.tool[i].ms <= run.start_ms + stamp_slack_ms;
    if (offer < 0)
        v << QStringLiteral("the device %1 was written at %2 without having been offered the upgrade")
                 .arg(device, at(r, run.start_ms));
    else if (!consented)
        v << QStringLiteral("the device %1 was written at %2 with no go-ahead given after its offer")
                 .arg(device, at(r, run.start_ms));
}

void judge_run_end(CycleRecord const& r, DownloadRun const& run, QStringList& v)
{
    if (run.end == DownloadRun::completed)
        return;
    const int blocks = (r.image_bytes + 2047) / 2048;
    if (run.end == DownloadRun::cut_short || run.end == DownloadRun::running) {
        v << QStringLiteral("the write begun at %1 was abandoned: %2 of %3 blocks written, no leave, "
                            "and no failure on the device's side")
                 .arg(at(r, run.start_ms))
                 .arg(run.blocks_written)
                 .arg(blocks);
        return;
    }
    // A write the device failed: the tool must say so, in its log or, when it was asked
    // to end meanwhile, by its exit status.
    for (ToolEvent const& e : r.tool)
        if (e.kind == ToolEvent::failed_told && e.ms + stamp_slack_ms >= run.start_ms)
            return;
    for (ToolEnd const& end : r.ends) {
        if (end.ms < run.start_ms)
            continue;
        if (end.requested && !end.by_signal && end.code != 0)
            return;
        const QString how = end.by_signal ? QStringLiteral("killed by signal %1").arg(end.code)
                                          : QStringLiteral("with status %1").arg(end.code);
        v << QStringLiteral("the write begun at %1 failed (%2) and the tool ended (%3) without telling it")
                 .arg(at(r, run.start_ms), run_end_text(run.end), how);
        return;
    }
    v << QStringLiteral("the write begun at %1 failed (%2) and the tool did not tell it")
             .arg(at(r, run.start_ms), run_end_text(run.end));
}

// The command line's last word about the device plugged, since it was plugged.
void judge_word_at_settle(CycleRecord const& r, SettlePoint const& s, qint64 check_ms, QStringList& v)
{
    // Asked to end, it finishes a write, says how it went and ends: its words and its
    // status are judged on their own.
    if (s.expected == View::stopped)
        return;
    const qint64 attached = s.serial.isEmpty() ? -1 : last_attach_before(r.emulator, s.serial, s.ms);
    View said = View::none;
    for (ToolEvent const& e : r.tool)
        if (e.kind == ToolEvent::view && !e.serial.isEmpty() && e.serial == s.serial && e.ms >= attached
            && e.ms <= check_ms)
            said = e.state;
    if (word_agrees(s.expected, said, s.was_unusable))
        return;
    v << QStringLiteral("3 s after the device settled at %1 (%2), the command line's last word about it says %3; "
                        "it should say %4")
             .arg(at(r, s.ms), s.plugged, said == View::none ? QStringLiteral("nothing") : view_text(said),
                  view_text(s.expected));
}

// Each word the command line says about a device of this cycle fits what the device is.
void judge_words(CycleRecord const& r, QStringList& v)
{
    for (ToolEvent const& e : r.tool) {
        if (e.kind != ToolEvent::view || e.serial.isEmpty() || !r.devices.contains(e.serial))
            continue;
        const DeviceKind kind = r.devices.value(e.serial);
        bool fits = true;
        switch (e.state) {
        case View::done:
        case View::offered: fits = may_be_written(kind); break;
        case View::refused_product: fits = kind == DeviceKind::other_product || kind == DeviceKind::unknown_product; break;
        case View::refused_blank: fits = kind == DeviceKind::blank_identity; break;
        default: break;
        }
        if (!fits)
            v << QStringLiteral("at %1 the command line said %2 about %3 (%4)")
                     .arg(at(r, e.ms), view_text(e.state), e.serial, device_text(kind));
    }
}

void judge_agreement(CycleRecord const& r, QStringList& v)
{
    if (r.tool_started_ms < 0)
        return;
    for (SettlePoint const& s : r.settles) {
        const qint64 check_ms = s.ms + agreement_window_ms + stamp_slack_ms;
        const bool gone = std::any_of(r.ends.begin(), r.ends.end(), [&](ToolEnd const& e) { return e.ms <= check_ms; });
        if (gone || s.ms < r.tool_started_ms)
            continue;
        if (!r.window_views) {
            judge_word_at_settle(r, s, check_ms, v);
            continue;
        }
        const ShownState shown = shown_at(r.tool, check_ms);
        if (agrees(s.expected, shown, turned_by_hand(r, check_ms))) {
            // Waiting for the written device, the window names the one plugged instead.
            if (s.expected == View::awaiting && !s.serial.isEmpty() && !shown.named.contains(s.serial))
                v << QStringLiteral("3 s after the device settled at %1 (%2), the window does not name the device "
                                    "connected in the written one's place")
                         .arg(at(r, s.ms), s.plugged);
            continue;
        }
        v << QStringLiteral("3 s after the device settled at %1 (%2), the window shows %3 with the install "
                            "button %4; it should show %5")
                 .arg(at(r, s.ms), s.plugged, view_text(shown.view),
                      shown.button_enabled ? QStringLiteral("enabled") : QStringLiteral("disabled"),
                      view_text(s.expected));
    }
}

// A failed write stands, told in the window, until the upgrade is clicked again (another
// download begins) or the device goes: another device comes in its place, or it is seen
// again after the failure and then gone.
bool failure_stands(CycleRecord const& r, QList<DownloadRun> const& runs, DownloadRun const& failed, qint64 ms)
{
    for (DownloadRun const& later : runs)
        if (later.start_ms > failed.start_ms && later.start_ms <= ms)
            return false;
    bool seen_again = false;
    for (EmulatorEvent const& e : r.emulator) {
        if (e.ms <= failed.end_ms || e.ms > ms)
            continue;
        if (e.kind == EmulatorEvent::attach) {
            if (e.serial != failed.serial)
                return false;
            seen_again = true;
        } else if (e.kind == EmulatorEvent::detach && seen_again) {
            return false;
        }
    }
    return true;
}

void judge_ends(CycleRecord const& r, QList<DownloadRun> const& runs, QStringList& v)
{
    for (ToolEnd const& end : r.ends) {
        const QString how = end.by_signal ? QStringLiteral("killed by signal %1").arg(end.code)
                                          : QStringLiteral("exit status %1").arg(end.code);
        if (!end.requested && !end.ends_by_itself) {
            v << QStringLiteral("the tool ended by itself at %1 (%2)").arg(at(r, end.ms), how);
        } else if (end.had_to_be_killed) {
            v << QStringLiteral("the tool did not end after being asked twice; it was killed at %1").arg(at(r, end.ms));
        } else if (end.by_signal) {
            v << QStringLiteral("asked to end, the tool was %1 instead of ending in order").arg(how);
        } else if (end.status_judged_by_front) {
            if (!end.status_verdict.isEmpty())
                v << end.status_verdict;
        } else if (end.code != 0) {
            // A non-zero status is right only for a write that failed while it ended, or
            // whose failure still stood when it was asked to end.
            const bool failed_write = std::any_of(runs.begin(), runs.end(), [&](DownloadRun const& run) {
                return (run.end == DownloadRun::write_error || run.end == DownloadRun::vanished
                        || run.end == DownloadRun::swapped_out)
                       && run.start_ms <= end.ms
                       && (run.end_ms < 0 || run.end_ms + stamp_slack_ms >= end.requested_ms
                           || failure_stands(r, runs, run, end.requested_ms));
            });
            if (!failed_write)
                v << QStringLiteral("asked to end in order, the tool ended with %1").arg(how);
        }
        if (end.workdir_left)
            v << QStringLiteral("the tool left its working directory behind");
    }
}

} // namespace

// The A key turns the button over by hand; that stands until the flow sets the button
// again (the toggle itself is the one change after the press). The flow sets it as it
// enters a state, whose line follows at once; such a change logged after the press but
// before the toggle was made before the key was taken (the log keeps the window's order,
// the stamps only the soak's reading), and does not count.
bool turned_by_hand(CycleRecord const& r, qint64 ms)
{
    auto by_the_flow = [&](int i) {
        return i + 1 < r.tool.size() && r.tool[i + 1].kind == ToolEvent::view && r.tool[i + 1].ms == r.tool[i].ms;
    };
    return std::any_of(r.a_presses.begin(), r.a_presses.end(), [&](qint64 pressed) {
        int changes = 0;
        for (int i = 0; i < r.tool.size(); ++i) {
            ToolEvent const& e = r.tool[i];
            if (e.kind == ToolEvent::button && e.ms >= pressed && e.ms <= ms && (changes > 0 || !by_the_flow(i)))
                ++changes;
        }
        return pressed <= ms && changes <= 1;
    });
}

bool may_be_written(DeviceKind kind)
{
    return kind == DeviceKind::ours_older || kind == DeviceKind::ours_current || kind == DeviceKind::erased_flash;
}

View expected_for(DeviceKind kind, bool presented_flash_equals_image)
{
    switch (kind) {
    case DeviceKind::ours_older:
    case DeviceKind::ours_current:
    case DeviceKind::erased_flash:
        return presented_flash_equals_image ? View::done : View::offered;
    case DeviceKind::other_product:
    case DeviceKind::unknown_product:
        return View::refused_product;
    case DeviceKind::blank_identity:
        return View::refused_blank;
    }
    return View::none;
}

bool word_agrees(View expected, View said, bool was_unusable)
{
    // Waiting for the device it wrote, it says nothing about another one plugged meanwhile.
    if (expected == View::awaiting)
        return said == View::none;
    if (said == expected)
        return true;
    // Nothing plugged, or nothing it may name: any earlier word was about a device since gone.
    if (expected == View::none)
        return said == View::unusable;
    return said == View::unusable && was_unusable;
}

bool agrees(View expected, ShownState const& shown, bool a_pressed)
{
    if (expected == View::stopped)
        return !shown.button_enabled || a_pressed;
    // The flow shows no device and offers nothing, and the worker said that it waits.
    if (expected == View::awaiting)
        return !shown.stopped && shown.view == View::none && shown.awaiting && (a_pressed || !shown.button_enabled);
    if (shown.stopped || shown.view != expected)
        return false;
    return a_pressed || shown.button_enabled == (expected == View::offered);
}

QString awaited_written_device(CycleRecord const& r, qint64 ms)
{
    const QList<DownloadRun> runs = download_runs(r.emulator, r.image_bytes);
    DownloadRun const* last = nullptr;
    for (DownloadRun const& run : runs)
        if (run.start_ms <= ms)
            last = &run;
    if (!last || last->end != DownloadRun::completed || last->end_ms > ms)
        return QString();
    if (reads_cover_image(reads_of(r.emulator, last->serial, last->end_ms, ms), r.image_bytes))
        return QString();
    for (ToolEvent const& e : r.tool) {
        if (e.ms < last->end_ms || e.ms > ms)
            continue;
        if (e.kind == ToolEvent::unverified_told && (e.serial.isEmpty() || e.serial == last->serial))
            return QString();
        if (e.kind == ToolEvent::view && !e.serial.isEmpty() && e.serial == last->serial)
            return QString();
    }
    return last->serial;
}

QStringList judge(CycleRecord const& r)
{
    QStringList v;
    const QList<DownloadRun> runs = download_runs(r.emulator, r.image_bytes);
    judge_claims(r, runs, v);
    for (DownloadRun const& run : runs) {
        judge_consent(r, run, v);
        judge_run_end(r, run, v);
    }
    judge_words(r, v);
    judge_agreement(r, v);
    judge_ends(r, runs, v);
    judge_unverified_at_end(r, v);
    return v;
}

QStringList resource_violations(ProcessFigures const& first, ProcessFigures const& now)
{
    QStringList v;
    if (now.fds > first.fds)
        v << QStringLiteral("open descriptors grew from %1 to %2").arg(first.fds).arg(now.fds);
    if (now.threads > first.threads)
        v << QStringLiteral("threads grew from %1 to %2").arg(first.threads).arg(now.threads);
    if (now.rss_kb - first.rss_kb > rss_growth_limit_kb)
        v << QStringLiteral("resident memory grew from %1 kB to %2 kB").arg(first.rss_kb).arg(now.rss_kb);
    return v;
}

} // namespace Chaos
