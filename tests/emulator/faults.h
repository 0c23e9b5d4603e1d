// Faults the emulated device shows on demand, and their text form in the state folder.
#pragma once

#include <QString>

namespace Emulator {

struct Faults {
    // The write of the 2048-byte flash block with this index (from the start of flash)
    // fails with errWRITE, every time; -1: none.
    int write_error_block = -1;
    // The device disappears when the download reaches this flash block; -1: none.
    // Once it has happened it is cleared, so that the device comes back healthy.
    int vanish_at_block = -1;
    // The device disappears instead of answering the status request after the leave
    // request, as a real part that resets at once; cleared once it has happened.
    bool vanish_at_leave = false;
    // Reading the OTP area is refused (the request stalls), every time.
    bool otp_read_error = false;
    // Once the device has left DFU mode or vanished it stays away, whatever re-attach
    // delay is set: the user never reconnects it.
    bool never_back = false;
    // Every read of flash returns the byte at this offset from the start of flash
    // inverted, while flash itself keeps what was written (a flaky read path); -1: none.
    int corrupt_read_at = -1;
    // Each sector erase, block write and block read takes this long, as on a slow part;
    // the status request asks the host to wait as long, and the part answers no status
    // request (nor a read) before it is done. 0: as fast as it can.
    int slow_ms = 0;
    // Another program has claimed the interface: every claim fails with EBUSY.
    bool held = false;
    // Each flash block written keeps the device busy this long: its status answer says
    // so, and dfu-util waits before it asks again (a slow part); 0: at once.
    int slow_write_ms = 0;
    // The download stops after writing this flash block, the device answering "busy"
    // until the state folder says it is released; -1: none. Cleared on release.
    int hold_at_block = -1;

    bool operator==(Faults const& o) const;
};

// One "key=value" line per fault that is set; unknown keys are ignored when parsing.
QString format_faults(Faults const& faults);
Faults parse_faults(QString const& text);
// The longest busy time a status answer can carry (three bytes of milliseconds).
constexpr int max_poll_timeout_ms = 0xFFFFFF;

// Sets one fault from its command-line form ("write-error-block=3", "vanish-at-leave",
// "none" clears all); false when the text names no fault.
bool apply_fault_option(Faults& faults, QString const& option);

} // namespace Emulator
