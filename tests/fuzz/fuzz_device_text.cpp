// Fuzz target: the escaping of text from devices and dfu-util before a person reads it.
#include "tests/fuzz/fuzz_target.h"
#include "tests/fuzz/device_text_invariants.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    FuzzChecks::silence_messages_once();
    FuzzChecks::stop_on_faults(FuzzChecks::check_device_text(FuzzChecks::input_bytes(data, size)));
    return 0;
}
