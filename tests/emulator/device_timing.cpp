// The time models of the emulated part.
#include "device_timing.h"

#include <utility>

namespace Emulator {

namespace {

constexpr std::uint32_t KiB = 1024;

// STM32F4 sector erase, typical, 32-bit parallelism: 16 KiB 250 ms, 64 KiB 550 ms,
// 128 KiB 1 s; the whole flash 8 s.
const std::pair<std::uint32_t, int> stm32f4_sector_erase_ms[] = {{16 * KiB, 250}, {64 * KiB, 550}, {128 * KiB, 1000}};
constexpr int stm32f4_mass_erase_ms = 8000;
// Word programming, typical: 16 us per 32-bit word.
constexpr int stm32f4_program_us_per_word = 16;
// A full-speed control transfer's data stage in 64-byte packets, as a host controller
// schedules them among the bus's other traffic: about 256 bytes per millisecond.
constexpr int full_speed_control_bytes_per_ms = 256;
// The ROM takes a command that only moves the address pointer at once; the host is still
// asked to wait this long before it asks again.
constexpr int stm32f4_command_ms = 1;

int ceil_div(std::int64_t a, std::int64_t b)
{
    return int((a + b - 1) / b);
}

int bus_ms(int bytes)
{
    return ceil_div(bytes, full_speed_control_bytes_per_ms);
}

} // namespace

int DeviceTiming::erase_ms(std::uint32_t sector_bytes) const
{
    for (auto const& entry : stm32f4_sector_erase_ms)
        if (entry.first == sector_bytes)
            return entry.second;
    // A sector of another size: in proportion to the smallest.
    auto const& smallest = stm32f4_sector_erase_ms[0];
    return ceil_div(std::int64_t(sector_bytes) * smallest.second, smallest.first);
}

int DeviceTiming::mass_erase_ms() const
{
    return stm32f4_mass_erase_ms;
}

int DeviceTiming::program_ms(int bytes) const
{
    const int words = ceil_div(bytes, 4);
    return bus_ms(bytes) + ceil_div(std::int64_t(words) * stm32f4_program_us_per_word, 1000);
}

int DeviceTiming::read_ms(int bytes) const
{
    return bus_ms(bytes);
}

int DeviceTiming::command_ms() const
{
    return stm32f4_command_ms;
}

bool device_timing_by_name(QString const& name, DeviceTiming* timing)
{
    if (name.isEmpty() || name == QLatin1String("none")) {
        *timing = DeviceTiming();
        return true;
    }
    if (name == QLatin1String("stm32f4")) {
        *timing = DeviceTiming();
        timing->modelled = true;
        return true;
    }
    return false;
}

QStringList device_timing_names()
{
    return {QStringLiteral("none"), QStringLiteral("stm32f4")};
}

} // namespace Emulator
