// The dfu-util command table and the runner that starts one command as a child process.
#pragma once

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

    // Directory of the program when not empty: the program runs as path + "/" + program.
    // The default link's program folder.
    static QString& path;

    operator QString() const;
};

struct CommandResult {
    // Written as {exit_code, output} where standard error does not matter.
    CommandResult(int exit_code_ = 0, QString output_ = QString(), QString errors_ = QString())
        : exit_code(exit_code_), output(std::move(output_)), errors(std::move(errors_))
    {
    }

    int exit_code = 0;
    // Standard output only, at most its first max_standard_output_bytes.
    QString output;
    // Standard error, kept apart: dfu-util's warnings and errors (a device it cannot
    // open, an interface it cannot claim) are only found there. At most its last
    // max_standard_error_bytes.
    QString errors;
    // The tool ended the run (at shutdown, or a download that fell silent or was aborted);
    // its exit code is then -1.
    bool ended_by_tool = false;
};

// The seven rows as dfu-util runs them; every link starts from these.
std::map<CmdID, Command> standard_commands();
// The default link's table (see DfuUtilLink): what run_command below runs.
extern std::map<CmdID, Command>& commands;

// A run that has not ended after this long is logged, then waited for without limit.
constexpr int run_wait_logged_after_ms = 30000;
// How often a waiting runner looks whether its run is to be abandoned.
constexpr int run_cancel_poll_interval_ms = 50;
// Exit code of a run whose program could not be started (missing, not executable).
constexpr int exit_code_not_started = -2;
// Exit code given to a read whose run reported success but delivered no or too little data.
constexpr int exit_code_missing_data = -3;
// Exit code given to a run that ended well but wrote more on standard output than the
// runner keeps (max_standard_output_bytes): what the parsers would read is incomplete.
constexpr int exit_code_output_overflow = -4;

// Runs a row of the default link's table (DfuUtilLink::run_command).
CommandResult run_command(CmdID id, QStringList const& extra);
// The same, handing every line of standard output to `on_line` (in the calling thread) as
// soon as it has been printed.
CommandResult run_command(CmdID id, QStringList const& extra, OutputLineHandler const& on_line);
// The same for the run that writes the device (download_FW): it runs in a session of its
// own and survives the tool (see writing_child.h); `guard`, when given, ends it once it
// has printed nothing for the guard's silence limit, or when its end is requested.
CommandResult run_command(CmdID id, QStringList const& extra, OutputLineHandler const& on_line,
                          WriteGuard* guard);

// Ends the default link's read-only runs (listing, uploads) that are running or start
// later, so that a hanging dfu-util cannot hold up the end of the program. A download is
// never ended here: an interrupted write can leave the device without working firmware
// (only its WriteGuard ends it).
void cancel_read_only_runs();

} // namespace DFU
