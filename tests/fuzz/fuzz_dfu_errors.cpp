// Fuzz target: the diagnosis of dfu-util's standard error (a device it cannot open or claim, and whose).
#include "tests/fuzz/fuzz_target.h"
#include "tests/fuzz/diagnosis_invariants.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    FuzzChecks::silence_messages_once();
    FuzzChecks::stop_on_faults(FuzzChecks::check_diagnosis(FuzzChecks::input_bytes(data, size)));
    return 0;
}
