// The extracted dfu-util executable and the test that it runs and answers as expected.
#include "dfu/dfu_util.h"

#include "dfu/child_output.h"
#include "files/files.h"
#include "files/support_misc.h"

#include <QDebug>

namespace DFU {
namespace dfu_util {

QString basename()
{
    return Files::dfu_util_executable_fileName;
}

QString full_path(QString const& working_dir)
{
    return QStringLiteral("%1/%2").arg(working_dir, Files::dfu_util_executable_fileName);
}

bool execution_test_passes(int exit_code, QString output, QString const& expected)
{
    if (support_misc::compiled_for_platform(support_misc::Platform::Windows))
        output = support_misc::remove_carriage_returns(output, QLatin1Char('\r'));
    const bool as_expected = output == expected;
    // The output escaped once, by cut_for_log, and shown as it escaped it.
    qInfo().noquote() << "Result of execution test: status was" << (exit_code == 0 ? "ok" : "bad") << "and output:"
                      << QLatin1Char('"') + (as_expected ? QStringLiteral("as expected") : cut_for_log(output))
                             + QLatin1Char('"');
    return exit_code == 0 && as_expected;
}

} // namespace dfu_util
} // namespace DFU
