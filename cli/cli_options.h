// CliOptions: the command line of vantrel-upgrade-cli, read into what it asks for.
#pragma once

#include <QString>
#include <QStringList>

struct CliOptions {
    enum class Command { list, upgrade, verify, watch };

    // How long a device is waited for when no --timeout is given, and the range --timeout
    // takes: at least a second, at most a day (whose milliseconds still fit every timer).
    static constexpr int default_timeout_s = 60;
    static constexpr int min_timeout_s = 1;
    static constexpr int max_timeout_s = 24 * 60 * 60;
    // The longest serial --serial takes: a USB string descriptor holds at most this many characters.
    static constexpr int max_serial_chars = 126;

    Command command = Command::list;
    bool use_simulator = false;
    bool json = false;
    bool verbose = false;
    // upgrade and verify: which devices.
    QString serial;
    bool all = false;
    // upgrade and verify: wait for a device when none (or none with the serial) is there.
    bool wait = false;
    int timeout_s = default_timeout_s;
    // watch: one JSON line per device appended here.
    QString report_file;
};

struct ParsedCommandLine {
    enum Outcome { run, help, version, usage_error };
    Outcome outcome = usage_error;
    CliOptions options;
    // Why the command line is wrong, in the user's words.
    QString error;
};

// `arguments` as the program got them, its own name first. A `run` outcome has a known
// command and every option in its range; a usage error says why in the user's words.
ParsedCommandLine parse_cli_arguments(QStringList const& arguments);
// The whole of --help: usage, commands, options and exit statuses.
QString cli_help_text();
// The command's name on the command line: "list", "upgrade".
QString command_name(CliOptions::Command command);
