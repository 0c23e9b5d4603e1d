// The fuzz targets by name, each with the rules checked on one of its inputs.
#include "tests/fuzz/input_checks.h"

#include "tests/fuzz/cli_options_invariants.h"
#include "tests/fuzz/device_text_invariants.h"
#include "tests/fuzz/diagnosis_invariants.h"
#include "tests/fuzz/fw_info_invariants.h"
#include "tests/fuzz/listing_invariants.h"
#include "tests/fuzz/otp_info_invariants.h"
#include "tests/fuzz/progress_invariants.h"
#include "tests/fuzz/settings_invariants.h"

namespace FuzzChecks {

// Each name here must match a branch of check_input word for word, or checking that target only
// gives the sentence about an unknown target.
QStringList target_names()
{
    return {QStringLiteral("otp_info"),     QStringLiteral("fw_info"),        QStringLiteral("dfu_listing"),
            QStringLiteral("gui_settings"), QStringLiteral("progress_lines"), QStringLiteral("dfu_errors"),
            QStringLiteral("device_text"),  QStringLiteral("cli_options")};
}

// Compares the target name exactly, case included, and hands the input to that target's own
// invariant check.
QStringList check_input(QString const& target, QByteArray const& input)
{
    if (target == QLatin1String("otp_info"))
        return check_otp_info(input);
    if (target == QLatin1String("fw_info"))
        return check_fw_info(input);
    if (target == QLatin1String("dfu_listing"))
        return check_listing(input);
    if (target == QLatin1String("gui_settings"))
        return check_settings(input);
    if (target == QLatin1String("progress_lines"))
        return check_progress(input);
    if (target == QLatin1String("dfu_errors"))
        return check_diagnosis(input);
    if (target == QLatin1String("device_text"))
        return check_device_text(input);
    if (target == QLatin1String("cli_options"))
        return check_cli_options(input);
    // An unknown name gives a fault rather than an empty list, so a misspelt target is never taken
    // as a passing input.
    return {QStringLiteral("no fuzz target is named %1").arg(target)};
}

} // namespace FuzzChecks
