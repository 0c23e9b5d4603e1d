// Reads the command line of vantrel-upgrade-cli, and the help that describes it.
#include "cli/cli_options.h"

#include "cli/cli_text.h"
#include "files/language.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// A single table serves both ways: `usage_problem` maps a typed word to its command, and
// `command_name` maps a command back to its word.
const std::vector<std::pair<CliOptions::Command, QString>> command_names = {
    {CliOptions::Command::list, QStringLiteral("list")},
    {CliOptions::Command::upgrade, QStringLiteral("upgrade")},
    {CliOptions::Command::verify, QStringLiteral("verify")},
    {CliOptions::Command::watch, QStringLiteral("watch")},
};

// The options, built once per use: their descriptions are translated.
struct Options {
    // Each option is a member, so `usage_problem` can test the same objects that `add_to` gave the
    // parser.
    QCommandLineOption simulator{{QStringLiteral("s"), QStringLiteral("use-simulator")},
                                 Cli::tr("Use the simulated dfu-util instead of devices.")};
    QCommandLineOption json{QStringLiteral("json"),
                            Cli::tr("Print one JSON object per device on standard output.")};
    QCommandLineOption serial{QStringLiteral("serial"), Cli::tr("upgrade, verify: the device with this serial number."),
                              Cli::tr("SERIAL")};
    QCommandLineOption all{QStringLiteral("all"), Cli::tr("upgrade, verify: every listed device, one after another.")};
    // The default is written into the help text from `CliOptions::default_timeout_s`, so the help
    // and the code cannot disagree.
    QCommandLineOption timeout{QStringLiteral("timeout"),
                               Cli::tr("How long a device is waited for: to come back after the write, or with --wait "
                                  "to be connected (default %1).")
                                   .arg(CliOptions::default_timeout_s),
                               Cli::tr("SECONDS")};
    QCommandLineOption wait{QStringLiteral("wait"),
                            Cli::tr("upgrade, verify: wait up to --timeout for a device when none is connected.")};
    QCommandLineOption report{QStringLiteral("report"),
                              Cli::tr("watch: append one JSON line per device to FILE as each one ends."), Cli::tr("FILE")};
    QCommandLineOption verbose{QStringLiteral("verbose"), Cli::tr("Also print the tool's log on standard error.")};
    // The language is chosen before parsing (files/language.h), as in the window.
    QCommandLineOption language = Language::language_option();
    QCommandLineOption help = Language::help_option();
    QCommandLineOption version = Language::version_option();

    // Both parsing and the help text register these same options through this one function.
    void add_to(QCommandLineParser& parser) const
    {
        parser.addOptions({simulator, json, serial, all, timeout, wait, report, verbose, language, help, version});
        parser.addPositionalArgument(Cli::tr("command"), Cli::tr("list, upgrade, verify or watch."));
    }
};

// Returns an empty string when the command line is usable, and fills `options` as it goes; the
// first problem found is the only one reported.
QString usage_problem(QCommandLineParser const& parser, Options const& o, CliOptions* options)
{
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return Cli::tr("no command given (list, upgrade, verify or watch)");
    if (positional.size() > 1)
        return Cli::tr("one command at a time, not '%1'").arg(positional.join(QLatin1Char(' ')));
    // The match is exact and case-sensitive: "List" is an unknown command.
    bool known = false;
    for (auto const& entry : command_names) {
        if (entry.second == positional.first()) {
            options->command = entry.first;
            known = true;
        }
    }
    if (!known)
        return Cli::tr("unknown command '%1' (list, upgrade, verify or watch)").arg(positional.first());

    // The value must name a language that `Language::speaks` accepts; the window uses the same
    // check.
    if (parser.isSet(o.language) && !Language::speaks(Language::choose(parser.value(o.language), {})))
        return Cli::tr("--language takes de, en, es or fr, not '%1'").arg(parser.value(o.language));
    // Every flag is copied before the combinations are checked, so the later checks read `options`
    // and not the parser.
    options->use_simulator = parser.isSet(o.simulator);
    options->json = parser.isSet(o.json);
    options->verbose = parser.isSet(o.verbose);
    options->serial = parser.value(o.serial);
    options->all = parser.isSet(o.all);
    options->wait = parser.isSet(o.wait);
    options->report_file = parser.value(o.report);
    // Without `--timeout`, `timeout_s` keeps the value it already had.
    if (parser.isSet(o.timeout)) {
        bool number = false;
        // Must be a whole number: "30" passes, while "30s" and "1.5" fail and are reported with
        // the typed text.
        const qlonglong seconds = parser.value(o.timeout).toLongLong(&number);
        if (!number || seconds < CliOptions::min_timeout_s || seconds > CliOptions::max_timeout_s)
            return Cli::tr("--timeout takes a number of seconds from %1 to %2 (a day), not '%3'")
                .arg(CliOptions::min_timeout_s)
                .arg(CliOptions::max_timeout_s)
                .arg(parser.value(o.timeout));
        // The range check above keeps the value within int.
        options->timeout_s = int(seconds);
    }

    const bool chooses_devices =
        options->command == CliOptions::Command::upgrade || options->command == CliOptions::Command::verify;
    // Catches `--serial=` given with nothing after it, which would otherwise look the same as no
    // `--serial` at all.
    if (parser.isSet(o.serial) && options->serial.isEmpty())
        return Cli::tr("--serial needs a serial number");
    // Length and printable characters are checked before the serial is matched or shown.
    if (options->serial.size() > CliOptions::max_serial_chars
        || std::any_of(options->serial.begin(), options->serial.end(), [](QChar c) { return !c.isPrint(); }))
        return Cli::tr("--serial takes a serial number of at most %1 printable characters")
            .arg(CliOptions::max_serial_chars);
    if (options->all && !options->serial.isEmpty())
        return Cli::tr("--serial and --all exclude each other");
    // These options choose devices, so list and watch reject them instead of ignoring them.
    if ((options->all || !options->serial.isEmpty() || options->wait) && !chooses_devices)
        return Cli::tr("--serial, --all and --wait go with upgrade and verify");
    if (parser.isSet(o.report) && options->command != CliOptions::Command::watch)
        return Cli::tr("--report goes with watch");
    // Checked after the command, so `--report` with a non-watch command is reported for its
    // command first.
    if (parser.isSet(o.report) && options->report_file.isEmpty())
        return Cli::tr("--report needs a file name");
    return QString();
}

} // namespace

// Gives an empty string for a value that is not in the table.
QString command_name(CliOptions::Command command)
{
    for (auto const& entry : command_names)
        if (entry.first == command)
            return entry.second;
    return QString();
}

// Order matters: parser errors first, then help and version before any command check, so `--help`
// with no command still shows help.
ParsedCommandLine parse_cli_arguments(QStringList const& arguments)
{
    ParsedCommandLine parsed;
    QCommandLineParser parser;
    // Built per call so its descriptions are translated with the language in force now.
    const Options options;
    options.add_to(parser);
    if (!parser.parse(arguments)) {
        parsed.error = parser.errorText();
        return parsed;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        parsed.outcome = ParsedCommandLine::help;
        return parsed;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        parsed.outcome = ParsedCommandLine::version;
        return parsed;
    }
    // A run is allowed only when `usage_problem` found nothing; its text becomes the usage error.
    parsed.error = usage_problem(parser, options, &parsed.options);
    parsed.outcome = parsed.error.isEmpty() ? ParsedCommandLine::run : ParsedCommandLine::usage_error;
    return parsed;
}

QString cli_help_text()
{
    // A parser of its own with the same options, so the help lists exactly what
    // `parse_cli_arguments` accepts.
    QCommandLineParser parser;
    const Options options;
    options.add_to(parser);
    parser.setApplicationDescription(
        Cli::tr("Upgrades Vantrel devices in their DFU bootloader (USB 0483:df11) with the firmware it\n"
           "carries, for service benches and scripts; it needs no display.\n"
           "\n"
           "Commands:\n"
           "  list      every DFU device with its serial, product, firmware revision and verdict\n"
           "            (upgrade, current, refused or unusable)\n"
           "  upgrade   write the carried firmware to the one device connected (or --serial SERIAL, or\n"
           "            --all), wait for it to come back, read it back and compare it byte for byte;\n"
           "            a device that runs the carried revision is verified, not written\n"
           "  verify    read back and compare without writing\n"
           "  watch     wait for devices and upgrade each one plugged in, until Ctrl-C, SIGTERM or\n"
           "            SIGHUP (a write under way is finished first)\n"
           "\n"
           "Only devices whose identity names the carried firmware's product are written. With\n"
           "several devices connected, upgrade and verify touch none unless --serial or --all\n"
           "says which; every device command names its device by serial."));
    // The parser names the program as it was started; the manual's usage line is shorter.
    QString help = parser.helpText().section(QLatin1Char('\n'), 1);
    // Replaces the parser's first line, taken off above, with the fixed program name.
    help.prepend(Cli::tr("Usage: vantrel-upgrade-cli [options] COMMAND") + QStringLiteral("\n\n"));
    help += QLatin1Char('\n');
    // These numbers must match the ExitStatus constants and `exit_status_of`.
    help += Cli::tr("Exit status:\n"
               "  0    every device ended verified (upgraded or current); list: devices were listed\n"
               "  1    usage error\n"
               "  2    no device: none connected, none with that serial, several without --serial or\n"
               "       --all, none came within --timeout, or one was gone before its turn (gone)\n"
               "  3    a device was refused (another product, blank identity, unknown product) or\n"
               "       cannot be used (no permission, busy, unreadable)\n"
               "  4    the write failed, or was ended (it fell silent, or a third Ctrl-C)\n"
               "  5    the read-back differs from the firmware\n"
               "  6    written, but the device did not come back to be verified\n"
               "  7    the tool cannot work: a start-up failure, or another instance (window or\n"
               "       command line) already runs for this user\n"
               "  130  interrupted (SIGINT, SIGTERM, SIGHUP) before a write began\n"
               "With --all, and for watch, the highest status of its devices.\n"
               "\n"
               "Stopping:\n"
               "  Ctrl-C, SIGTERM or SIGHUP stop the tool; a write under way is finished first\n"
               "  (the device then ends not-back or write-failed). A third Ctrl-C within 5 s\n"
               "  ends the write at once: the device then has no working firmware until an\n"
               "  upgrade succeeds (write-failed, status 4). A write during which dfu-util\n"
               "  prints nothing for 60 s is ended as well (VANTREL_DOWNLOAD_SILENCE_LIMIT_MS).\n");
    return help;
}
