// Fuzz target: the command line's reading of its arguments (ranges, commands, words for a usage error).
#include "tests/fuzz/fuzz_target.h"
#include "tests/fuzz/cli_options_invariants.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    FuzzChecks::silence_messages_once();
    FuzzChecks::stop_on_faults(FuzzChecks::check_cli_options(FuzzChecks::input_bytes(data, size)));
    return 0;
}
