// Fuzz target: dfu-util's output cut into lines as it arrives in pieces, and the progress of a download and a read-back read from it.
#include "tests/fuzz/fuzz_target.h"
#include "tests/fuzz/progress_invariants.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    FuzzChecks::silence_messages_once();
    FuzzChecks::stop_on_faults(FuzzChecks::check_progress(FuzzChecks::input_bytes(data, size)));
    return 0;
}
