// The command line's JSON words for verdicts, reasons and results: English always, so that scripts read the same words everywhere.
#pragma once

#include "sm/device_verdict.h"
#include "sm/upgrade_session.h"

#include <QString>

// "upgrade", "current", "refused", "unusable".
QString verdict_name(DeviceVerdict verdict);
// "other product", "no permission"; empty for none.
QString reason_name(VerdictReason reason);
// "upgraded", "write-failed", "not-back".
QString result_name(UpgradeResult result);
// "upgrade", "refused (other product)": a verdict with its reason, for logs and tests.
QString judgement_text(Judgement const& judgement);
