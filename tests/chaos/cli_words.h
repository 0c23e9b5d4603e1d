// The command line's words: its JSON result lines read as what it says about a device, and
// the exit status those words call for.
#pragma once

#include "plan.h"
#include "tool_events.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Chaos {

// One result line of `--json`: {"serial":…,"result":"upgraded",…,"message":…}.
struct CliResult {
    bool valid = false;
    QString serial;
    QString result;
    QString message;
};
CliResult parse_cli_result(QString const& line);

// What a result says, as events about its serial: the view it amounts to (upgraded and
// current: done, and a claim of it; refused: refused for its product or its blank
// identity; write-failed, differs, not-back: ours and not verified, as an offer would be;
// unusable), and a failed write told.
QList<ToolEvent> cli_result_events(CliResult const& result);

// The exit status of one result ("upgraded": 0 … "gone": 2 … "not-back": 6); -1 for a word
// it lacks.
int cli_status_of(QString const& result);

// What is wrong with exit status `code` of a run of `command` that printed `results`:
// the highest of its results' statuses; with none, `upgrade` ends with 2 (no device, or
// several) or, asked to end, 130; `watch` with 0. Empty when the status fits.
QString cli_status_verdict(CliCommand command, QStringList const& results, bool requested, int code);

} // namespace Chaos
