// One cycle's plan: the device, its faults, a second device and the user's actions, drawn from a seed.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace Chaos {

enum class DeviceKind {
    ours_older,      // the carried product, an older revision: the upgrade is offered
    ours_current,    // the carried product running the carried image: verified, not written
    erased_flash,    // the carried product with nothing in flash: the upgrade is offered
    other_product,   // another product of the catalogue: refused
    blank_identity,  // an erased OTP area: refused
    unknown_product, // a product code the catalogue lacks: refused
};

enum class FaultKind {
    write_error,     // value: the flash block whose write fails
    vanish_at_block, // value: the flash block at which the device disappears
    vanish_at_leave,
    never_back,
    otp_read_error,
    held,         // value: ms after plugging when the other program lets go; -1: not in this cycle
    corrupt_read, // value: offset from the start of flash
    slow,         // value: ms per erase, block write and block read, far beyond the pace
    swap,         // another device (swap_device, swap_serial) takes the place of the judged one
    // The written device stays away after its write; another device (swap_device,
    // swap_serial) is plugged in its place, and then what `after_write` says happens.
    swap_after_write,
};

// What follows once another device took the place of the written one.
enum class AfterWrite {
    other_stays,            // nothing more: the written device never comes back
    other_goes,             // the other device is unplugged; the written one never comes back
    written_back,           // the written device comes back in the other's place
    other_goes_then_written // the other device is unplugged, then the written one comes back
};

// When an action happens, seen from outside the tool: from the device's log, or from
// the flow's state lines where only the tool can tell.
enum class Moment {
    plugged,     // right after the device was plugged in
    judged,      // the tool has taken its view of the device (offered, verifying or refused)
    downloading, // detail: this many blocks written (0: the first erase)
    away,        // the device has left DFU mode or vanished
    verifying,   // the device's flash is being read back
    settled,     // nothing has happened to the device for a while
};

enum class ActionKind { click, key_a, key_q, key_escape, close_window, sigterm, sighup };

// What the command line is asked to do in a cycle: upgrade the one device plugged in and
// end, or watch for devices and upgrade each one plugged in until it is stopped.
enum class CliCommand { upgrade, watch };

// Where the other vendor's DFU device comes in, if at all.
enum class SecondDevice { none, from_start, while_downloading, while_verifying };

struct Fault {
    FaultKind kind = FaultKind::write_error;
    int value = -1;
    QString text() const;
};

struct Action {
    Moment moment = Moment::judged;
    int detail = 0;
    ActionKind kind = ActionKind::click;
    QString text() const;
};

struct Plan {
    std::uint64_t seed = 0;
    int cycle = 0;
    DeviceKind device = DeviceKind::ours_older;
    QString serial;
    DeviceKind swap_device = DeviceKind::ours_older;
    QString swap_serial;
    AfterWrite after_write = AfterWrite::other_stays;
    SecondDevice second = SecondDevice::none;
    QList<Fault> faults;
    QList<Action> actions;
    // After leaving DFU mode or vanishing, the user reconnects the device this much later.
    int reattach_ms = 0;
    // How long the device takes per erase, block write and block read when it is not
    // slow: real parts take their time, so that a moment within a transfer can be hit.
    int pace_ms = 0;
    // The command line's command in this cycle (the window ignores it).
    CliCommand cli_command = CliCommand::watch;

    bool has(FaultKind kind) const;
    int value_of(FaultKind kind) const;
    // One line: device, faults, second device, actions.
    QString text() const;
};

QString device_text(DeviceKind kind);
QString action_text(ActionKind kind);
QString moment_text(Moment moment, int detail);
QString cli_command_text(CliCommand command);
QString after_write_text(AfterWrite after);
bool ends_or_stops_the_tool(ActionKind kind);

// The plan of cycle `cycle` of the run with `seed`: the same for the same three numbers,
// whatever cycles ran before, so that one cycle can be replayed alone.
Plan make_plan(std::uint64_t seed, int cycle, int image_bytes);

// A seed for a run that was given none.
std::uint64_t fresh_seed();

} // namespace Chaos
