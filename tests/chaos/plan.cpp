// Drawing a cycle's plan from the run's seed, and its one-line text.
#include "plan.h"

#include <QStringList>

#include <algorithm>
#include <chrono>
#include <random>
#include <utility>
#include <vector>

namespace Chaos {

namespace {

// The image is split into blocks of this size for block indices. For example, a 5000-byte image
// has blocks 0 to 2.
constexpr int block_bytes = 2048;
constexpr int serial_hex_digits = 12;
constexpr int reattach_min_ms = 300;
constexpr int reattach_max_ms = 3000;
constexpr int held_release_min_ms = 300;
constexpr int held_release_max_ms = 4000;
constexpr int pace_min_ms = 5;
constexpr int pace_max_ms = 25;
constexpr int slow_min_ms = 60;
constexpr int slow_max_ms = 200;
// The command line gets `upgrade` in this share of cycles, and `watch` in the rest.
constexpr int cli_upgrade_percent = 40;

// Each input bit affects every output bit. Changing a constant here changes the plans of every
// seed.
std::uint64_t mix(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// splitmix64: a small generator whose sequence is the same on every platform and library.
// Seed and cycle are mixed before the walk starts, so that the cycles of one seed (and
// neighbouring seeds) walk unrelated sequences.
class Random {
public:
    // The cycle is multiplied by an odd constant before the XOR, so cycles 1 and 2 differ in many
    // bits of the start state, not just the low ones.
    Random(std::uint64_t seed, int cycle) : state_(mix(mix(seed) ^ (std::uint64_t(cycle) * 0xD1B54A32D192ED03ULL))) {}

    // The state advances by a fixed odd step, and each step's value is mixed on the way out. Every
    // call consumes one draw, so adding or removing a draw anywhere shifts all later values of the
    // cycle.
    std::uint64_t next() { return mix(state_ += 0x9E3779B97F4A7C15ULL); }
    // 0 <= result < n
    int below(int n) { return n <= 0 ? 0 : int(next() % std::uint64_t(n)); }
    // Both ends are inclusive. For example, between(300, 3000) is 300 + below(2701), which gives
    // 300 to 3000.
    int between(int low, int high) { return low + below(high - low + 1); }
    // For example, chance(60) is true when below(100) falls in 0 to 59, which happens in 60 of 100
    // outcomes.
    bool chance(int percent) { return below(100) < percent; }

    // This picks an entry with probability weight/total, so weights are relative and need not sum
    // to 100. With device_weights, a roll of 50 passes ours_older (50 ≥ 45, leaving 5) and stops
    // at ours_current (5 < 12).
    template <typename T>
    T pick(std::vector<std::pair<T, int>> const& weighted)
    {
        int total = 0;
        for (auto const& w : weighted)
            total += w.second;
        int roll = below(total);
        for (auto const& w : weighted) {
            if (roll < w.second)
                return w.first;
            roll -= w.second;
        }
        // This is reached only when every weight is zero: below(0) gives 0, no entry satisfies 0 <
        // 0, and the last entry is returned.
        return weighted.back().first;
    }

    // Each of the twelve digits costs one draw, so the serial's length shifts every draw after it.
    QString serial()
    {
        QString s;
        for (int i = 0; i < serial_hex_digits; ++i)
            s += QLatin1Char("0123456789ABCDEF"[below(16)]);
        return s;
    }

private:
    std::uint64_t state_;
};

const std::vector<std::pair<DeviceKind, int>> device_weights = {
    {DeviceKind::ours_older, 45},    {DeviceKind::ours_current, 12},   {DeviceKind::erased_flash, 10},
    {DeviceKind::other_product, 12}, {DeviceKind::blank_identity, 11}, {DeviceKind::unknown_product, 10},
};

// These weights sum to 109, so write_error, for example, is picked with probability 14/109.
const std::vector<std::pair<FaultKind, int>> fault_weights = {
    {FaultKind::write_error, 14},    {FaultKind::vanish_at_block, 12}, {FaultKind::vanish_at_leave, 10},
    {FaultKind::never_back, 9},      {FaultKind::otp_read_error, 8},   {FaultKind::held, 10},
    {FaultKind::corrupt_read, 12},   {FaultKind::slow, 12},            {FaultKind::swap, 10},
    {FaultKind::swap_after_write, 12},
};

// The device plugged in place of the written one: mostly ours running the carried image,
// so that a tool that verified it instead would say "Done"; sometimes one it would offer
// or refuse.
const std::vector<std::pair<DeviceKind, int>> after_write_device_weights = {
    {DeviceKind::ours_current, 55},  {DeviceKind::ours_older, 20},     {DeviceKind::erased_flash, 5},
    {DeviceKind::other_product, 10}, {DeviceKind::blank_identity, 5},  {DeviceKind::unknown_product, 5},
};

const std::vector<std::pair<AfterWrite, int>> after_write_weights = {
    {AfterWrite::other_stays, 35},
    {AfterWrite::other_goes, 20},
    {AfterWrite::written_back, 25},
    {AfterWrite::other_goes_then_written, 20},
};

// A second device appears in 18 of 100 cycles, split evenly over the three moments.
const std::vector<std::pair<SecondDevice, int>> second_weights = {
    {SecondDevice::none, 82},
    {SecondDevice::from_start, 6},
    {SecondDevice::while_downloading, 6},
    {SecondDevice::while_verifying, 6},
};

// The moment of the extra action is drawn separately, from extra_moment_weights.
const std::vector<std::pair<ActionKind, int>> extra_action_weights = {
    {ActionKind::click, 20},        {ActionKind::key_a, 10},   {ActionKind::key_q, 8},  {ActionKind::key_escape, 8},
    {ActionKind::close_window, 10}, {ActionKind::sigterm, 10}, {ActionKind::sighup, 10},
};

const std::vector<std::pair<Moment, int>> extra_moment_weights = {
    {Moment::plugged, 10}, {Moment::judged, 15},    {Moment::downloading, 25},
    {Moment::away, 15},    {Moment::verifying, 15}, {Moment::settled, 20},
};

// These are the two kinds plan.h marks as offered: the tool would write them.
bool offered_kind(DeviceKind kind)
{
    return kind == DeviceKind::ours_older || kind == DeviceKind::erased_flash;
}

// A swap after the write needs the write to end with the device gone: it goes with none
// of the faults that keep the device from being offered or written, or from leaving
// (a write error, an unreadable identity, a hold), nor with the swap before the click;
// the written device staying away is part of it already.
bool excludes(FaultKind a, FaultKind b)
{
    // Swapping the arguments makes the relation symmetric. For example, excludes(held,
    // swap_after_write) becomes excludes(swap_after_write, held), which is true.
    if (b == FaultKind::swap_after_write)
        std::swap(a, b);
    return a == FaultKind::swap_after_write
           && (b == FaultKind::swap || b == FaultKind::never_back || b == FaultKind::write_error
               || b == FaultKind::otp_read_error || b == FaultKind::held);
}

bool compatible(Plan const& plan, FaultKind kind)
{
    // A kind already in the plan is refused, so each fault kind appears at most once and the two
    // faults of a plan are always distinct.
    return std::none_of(plan.faults.begin(), plan.faults.end(),
                        [&](Fault const& f) { return f.kind == kind || excludes(f.kind, kind); });
}

// These are the three kinds plan.h marks as refused.
bool refused_kind(DeviceKind kind)
{
    return kind == DeviceKind::other_product || kind == DeviceKind::blank_identity
           || kind == DeviceKind::unknown_product;
}

// Kinds without a parameter keep value -1. The draws taken here depend on the kind, which is why
// it is drawn before the next fault is picked.
Fault draw_fault(Random& r, FaultKind kind, int blocks, int image_bytes)
{
    Fault f{kind, -1};
    switch (kind) {
    case FaultKind::write_error:
    case FaultKind::vanish_at_block:
        f.value = r.below(blocks);
        break;
    case FaultKind::held:
        // In 70 of 100 cases the other program lets go after 300 to 4000 ms. Otherwise the value
        // is -1, and the hold lasts the whole cycle.
        f.value = r.chance(70) ? r.between(held_release_min_ms, held_release_max_ms) : -1;
        break;
    case FaultKind::corrupt_read:
        // The offset lies within the image, from 0 to image_bytes - 1.
        f.value = r.below(image_bytes);
        break;
    case FaultKind::slow:
        f.value = r.between(slow_min_ms, slow_max_ms);
        break;
    default:
        break;
    }
    return f;
}

} // namespace

// This and the text functions below return an empty string for a value outside the enum.
QString device_text(DeviceKind kind)
{
    switch (kind) {
    case DeviceKind::ours_older: return QStringLiteral("ours-older");
    case DeviceKind::ours_current: return QStringLiteral("ours-current");
    case DeviceKind::erased_flash: return QStringLiteral("erased-flash");
    case DeviceKind::other_product: return QStringLiteral("other-product");
    case DeviceKind::blank_identity: return QStringLiteral("blank-identity");
    case DeviceKind::unknown_product: return QStringLiteral("unknown-product");
    }
    return QString();
}

QString action_text(ActionKind kind)
{
    switch (kind) {
    case ActionKind::click: return QStringLiteral("click");
    case ActionKind::key_a: return QStringLiteral("key-A");
    case ActionKind::key_q: return QStringLiteral("key-Q");
    case ActionKind::key_escape: return QStringLiteral("key-Escape");
    case ActionKind::close_window: return QStringLiteral("close");
    case ActionKind::sigterm: return QStringLiteral("SIGTERM");
    case ActionKind::sighup: return QStringLiteral("SIGHUP");
    }
    return QString();
}

QString moment_text(Moment moment, int detail)
{
    switch (moment) {
    case Moment::plugged: return QStringLiteral("plugged");
    case Moment::judged: return QStringLiteral("judged");
    case Moment::downloading: return QStringLiteral("downloading+%1").arg(detail);
    case Moment::away: return QStringLiteral("away");
    case Moment::verifying: return QStringLiteral("verifying");
    case Moment::settled: return QStringLiteral("settled");
    }
    return QString();
}

QString after_write_text(AfterWrite after)
{
    switch (after) {
    case AfterWrite::other_stays: return QStringLiteral("other-stays");
    case AfterWrite::other_goes: return QStringLiteral("other-goes");
    case AfterWrite::written_back: return QStringLiteral("written-back-in-its-place");
    case AfterWrite::other_goes_then_written: return QStringLiteral("other-goes-then-written-back");
    }
    return QString();
}

QString cli_command_text(CliCommand command)
{
    return command == CliCommand::upgrade ? QStringLiteral("upgrade") : QStringLiteral("watch");
}

// Every action ends or stops the tool except a click and the A key.
bool ends_or_stops_the_tool(ActionKind kind)
{
    return kind != ActionKind::click && kind != ActionKind::key_a;
}

// Every parameter is written as name=value, and main's tally of faults by kind keeps only the part
// before '='.
QString Fault::text() const
{
    switch (kind) {
    case FaultKind::write_error: return QStringLiteral("write-error-block=%1").arg(value);
    case FaultKind::vanish_at_block: return QStringLiteral("vanish-at-block=%1").arg(value);
    case FaultKind::vanish_at_leave: return QStringLiteral("vanish-at-leave");
    case FaultKind::never_back: return QStringLiteral("never-back");
    case FaultKind::otp_read_error: return QStringLiteral("otp-read-error");
    case FaultKind::held:
        return value < 0 ? QStringLiteral("held") : QStringLiteral("held-for-ms=%1").arg(value);
    case FaultKind::corrupt_read: return QStringLiteral("corrupt-read-at=%1").arg(value);
    case FaultKind::slow: return QStringLiteral("slow-ms=%1").arg(value);
    case FaultKind::swap: return QStringLiteral("swap");
    case FaultKind::swap_after_write: return QStringLiteral("swap-after-write");
    }
    return QString();
}

QString Action::text() const
{
    // For example, "click@judged" or "SIGTERM@downloading+3".
    return action_text(kind) + QLatin1Char('@') + moment_text(moment, detail);
}

bool Plan::has(FaultKind kind) const
{
    return std::any_of(faults.begin(), faults.end(), [kind](Fault const& f) { return f.kind == kind; });
}

int Plan::value_of(FaultKind kind) const
{
    // This returns the first match's value, or -1 when the kind is absent. A held fault without a
    // release is also -1, so has() is needed to tell the two apart.
    for (Fault const& f : faults)
        if (f.kind == kind)
            return f.value;
    return -1;
}

QString Plan::text() const
{
    QStringList fault_texts;
    for (Fault const& f : faults) {
        // Swap faults are shown with the replacement device and its serial rather than
        // Fault::text().
        if (f.kind == FaultKind::swap)
            fault_texts << QStringLiteral("swap-in=%1 serial=%2").arg(device_text(swap_device), swap_serial);
        else if (f.kind == FaultKind::swap_after_write)
            fault_texts << QStringLiteral("swap-after-write=%1 serial=%2 then %3")
                               .arg(device_text(swap_device), swap_serial, after_write_text(after_write));
        else
            fault_texts << f.text();
    }
    QStringList action_texts;
    for (Action const& a : actions)
        action_texts << a.text();
    // The array is indexed by SecondDevice's value, so its order has to match the enum's order.
    static const char* const second_texts[] = {"none", "from-start", "while-downloading", "while-verifying"};
    return QStringLiteral("%1 serial=%2 | faults: %3 | second device: %4 | actions: %5 | reattach %6 ms | pace %7 ms")
        .arg(device_text(device), serial, fault_texts.join(QStringLiteral(", ")),
             QLatin1String(second_texts[int(second)]),
             action_texts.isEmpty() ? QStringLiteral("none") : action_texts.join(QStringLiteral(", ")))
        .arg(reattach_ms)
        .arg(pace_ms);
}

Plan make_plan(std::uint64_t seed, int cycle, int image_bytes)
{
    Random r(seed, cycle);
    // This is a ceiling division with a floor of one block. For example, 5000 bytes gives (5000 +
    // 2047) / 2048 = 3, and 0 bytes gives 0, raised to 1.
    const int blocks = std::max(1, (image_bytes + block_bytes - 1) / block_bytes);
    Plan plan;
    plan.seed = seed;
    plan.cycle = cycle;
    plan.device = r.pick(device_weights);
    plan.serial = r.serial();

    // One fault in 60 of 100 cycles, two in the rest.
    const int fault_count = r.chance(60) ? 1 : 2;
    // Incompatible kinds are drawn again until the count is reached. Any kind is compatible with
    // an empty plan, and at least four kinds are compatible with any single fault, so the loop
    // ends.
    while (plan.faults.size() < fault_count) {
        const FaultKind kind = r.pick(fault_weights);
        if (compatible(plan, kind))
            plan.faults << draw_fault(r, kind, blocks, image_bytes);
    }
    // Sorting by kind makes the text and order independent of draw order. The sort is not stable,
    // but the kinds are distinct.
    std::sort(plan.faults.begin(), plan.faults.end(),
              [](Fault const& a, Fault const& b) { return int(a.kind) < int(b.kind); });
    const bool swaps = plan.has(FaultKind::swap) || plan.has(FaultKind::swap_after_write);
    if (swaps) {
        // A swap comes between the offer and the click, or after the write the click
        // started: the first device is offered.
        if (!offered_kind(plan.device))
            plan.device = DeviceKind::ours_older;
        // excludes() keeps both swap faults out of one plan, so exactly one list applies.
        plan.swap_device = r.pick(plan.has(FaultKind::swap) ? device_weights : after_write_device_weights);
        // The serial is redrawn until it differs from the first device's, so the two devices can
        // be told apart.
        do
            plan.swap_serial = r.serial();
        while (plan.swap_serial == plan.serial);
        if (plan.has(FaultKind::swap_after_write))
            plan.after_write = r.pick(after_write_weights);
    }
    plan.second = r.pick(second_weights);
    plan.reattach_ms = r.between(reattach_min_ms, reattach_max_ms);
    plan.pace_ms = r.between(pace_min_ms, pace_max_ms);

    // The user clicks where the upgrade is offered; a technician may press A and click
    // on a refused device; anyone may click a button that is not offered.
    if (offered_kind(plan.device) && (swaps || r.chance(88))) {
        plan.actions << Action{Moment::judged, 0, ActionKind::click};
    } else if (refused_kind(plan.device) && r.chance(30)) {
        plan.actions << Action{Moment::judged, 0, ActionKind::key_a} << Action{Moment::judged, 0, ActionKind::click};
    } else if (plan.device == DeviceKind::ours_current && r.chance(15)) {
        plan.actions << Action{Moment::judged, 0, ActionKind::click};
    }
    // There is an extra action in 45 of 100 cycles. For downloading, detail is the number of
    // blocks written, from 0 to blocks - 1.
    if (r.chance(45)) {
        Action extra;
        extra.kind = r.pick(extra_action_weights);
        extra.moment = r.pick(extra_moment_weights);
        if (extra.moment == Moment::downloading)
            extra.detail = r.below(blocks);
        plan.actions << extra;
    }
    // Order is by moment, then by detail within downloading. Ties keep insertion order, so key-A
    // stays before its click at judged, and an extra action at judged comes after both.
    std::stable_sort(plan.actions.begin(), plan.actions.end(), [](Action const& a, Action const& b) {
        return int(a.moment) != int(b.moment) ? int(a.moment) < int(b.moment) : a.detail < b.detail;
    });
    // Drawn last, so that the rest of a seed's plans stay what they were.
    plan.cli_command = r.chance(cli_upgrade_percent) ? CliCommand::upgrade : CliCommand::watch;
    return plan;
}

std::uint64_t fresh_seed()
{
    // Two 32-bit draws fill the high and low halves, and the clock is mixed in on top.
    std::random_device device;
    const std::uint64_t high = std::uint64_t(device()) << 32;
    const std::uint64_t low = device();
    const auto now = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    // Kept below 2^53 so that it survives being passed through tools that read numbers as doubles.
    return ((high | low) ^ now) & ((std::uint64_t(1) << 53) - 1);
}

} // namespace Chaos
