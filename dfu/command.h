// The dfu-util command table and what one run of a command delivers.
#pragma once

#include "dfu/failure.h"
#include "dfu/line_splitter.h"

#include <QString>
#include <QStringList>

#include <map>
#include <utility>

namespace DFU {

class WriteGuard;

enum CmdID {
    version = 0,
    list = 1,
    upload_OTP = 2,
    upload_FW_info = 3,
    upload_FW = 4,
    download_FW = 5,
    setup_prepared_config = 6,
};

struct Command {
    QString program;
    QStringList args;

    operator QString() const;
};

struct CommandResult {
    // Written as {exit_code, output} where standard error does not matter; a status other
    // than 0 is a failure of its own.
    CommandResult(int exit_code_ = 0, QString output_ = QString(), QString errors_ = QString())
        : exit_code(exit_code_), output(std::move(output_)), errors(std::move(errors_))
    {
        if (exit_code != 0)
            failure = Failure(FailureKind::exit_status,
                              QStringLiteral("dfu-util exited with status %1").arg(exit_code));
    }

    // The run delivered what it was asked for.
    bool ok() const { return !failure.failed(); }
    bool ended_by_tool() const { return failure.kind() == FailureKind::ended_by_tool; }

    // The child's own exit status; -1 when it did not end by itself or never ran.
    int exit_code = 0;
    // Standard output only, at most its first max_standard_output_bytes.
    QString output;
    // Standard error, kept apart: dfu-util's warnings and errors (a device it cannot
    // open, an interface it cannot claim) are only found there. At most its last
    // max_standard_error_bytes.
    QString errors;
    // Why the run does not count; none when it does.
    Failure failure;
};

// The seven rows as dfu-util runs them; every link starts from these.
std::map<CmdID, Command> standard_commands();

// A run that has not ended after this long is logged, then waited for without limit.
constexpr int run_wait_logged_after_ms = 30000;
// How often a waiting runner looks whether its run is to be abandoned.
constexpr int run_cancel_poll_interval_ms = 50;

} // namespace DFU
