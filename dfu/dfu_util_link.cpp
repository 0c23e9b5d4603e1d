// DfuUtilLink: its construction, its working files and the execution test.
#include "dfu/dfu_util_link.h"

#include "dfu/dfu_util.h"

namespace DFU {

DfuUtilLink::DfuUtilLink(QString program_dir, QString work_dir)
    : commands_(standard_commands()), program_dir_(std::move(program_dir)), work_dir_(std::move(work_dir))
{
}

QString DfuUtilLink::work_file(QString const& name) const
{
    // With work_dir_ "/tmp/w" and name "otp.bin" this gives "/tmp/w/otp.bin"; a separator is
    // always added, whatever work_dir_ ends with.
    return work_dir_ + QLatin1Char('/') + name;
}

bool DfuUtilLink::execution_test()
{
    const CommandResult result = run_command(version, {});
    // Any failed run, whatever its kind, reaches the comparison as exit code -1; a run that is ok
    // reaches it as 0.
    return dfu_util::execution_test_passes(result.ok() ? 0 : -1,
                                           result.output, dfu_util::expected_output_of_execution_test);
}

} // namespace DFU
