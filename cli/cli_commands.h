// The commands of vantrel-upgrade-cli: what each does with the bench session, and the exit status it ends with.
#pragma once

#include "cli/cli_options.h"
#include "cli/cli_output.h"
#include "sm/upgrade_session.h"
#include "sm/worker_control.h"

class QFile;

namespace ExitStatus {
constexpr int verified = 0;
constexpr int usage_error = 1;
constexpr int no_device = 2;
constexpr int refused = 3;
constexpr int write_failed = 4;
constexpr int differs = 5;
constexpr int not_back = 6;
constexpr int cannot_work = 7;
constexpr int interrupted = 130;
} // namespace ExitStatus

// The status a device's result stands for; the highest of several devices is the run's.
int exit_status_of(UpgradeResult result);

// Runs the command of `options` to its end in the calling thread, telling `output` as it
// goes (and appending each device's JSON line to `report` when there is one); returns
// the exit status. A stop requested through `control` ends it early, a write under way
// being finished first.
int run_cli_command(CliOptions const& options, UpgradeSession& session, WorkerControl const& control, CliOutput& output,
                    QFile* report);
