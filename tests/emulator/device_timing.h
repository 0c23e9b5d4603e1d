// How long the emulated part takes for its erases, writes and reads: its time model.
//
// Without a model the part is as quick as it can be (each erase and write keeps it busy
// for the state folder's busy time, reads answer at once). The "stm32f4" model is an
// STM32F4 ROM bootloader on a full-speed bus: sector erases and word programming at the
// part's typical times (32-bit parallelism), the data of every block on the bus at the
// rate a full-speed control transfer reaches. The device spends this time as a real one
// does: busy in its status answers, or late with its data, never by stopping the bus.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace Emulator {

struct DeviceTiming {
    // True when a model sets the times; false: the state folder's busy time applies.
    bool modelled = false;

    // Erase of one sector of this size.
    int erase_ms(std::uint32_t sector_bytes) const;
    int mass_erase_ms() const;
    // A block of this many bytes to the device and programmed.
    int program_ms(int bytes) const;
    // A block of this many bytes read and sent to the host.
    int read_ms(int bytes) const;
    // A command that only sets the address pointer.
    int command_ms() const;
};

// The model of this name ("stm32f4", or "none" for none); false when there is none of that name.
bool device_timing_by_name(QString const& name, DeviceTiming* timing);
QStringList device_timing_names();

} // namespace Emulator
