// What must hold for the command line's reading of any arguments.
#include "tests/fuzz/cli_options_invariants.h"

#include "cli/cli_options.h"

#include <algorithm>

namespace FuzzChecks {

// The fuzz bytes become the arguments after a fixed program name, as in a real argument vector;
// NUL bytes split them, so two NULs in a row or a trailing NUL give an empty argument. Every rule
// that fails adds one sentence, and an empty list means the parse kept them all.
QStringList check_cli_options(QByteArray const& input)
{
    QStringList arguments{QStringLiteral("vantrel-upgrade-cli")};
    for (QByteArray const& argument : input.split('\0'))
        arguments << QString::fromUtf8(argument);
    const ParsedCommandLine parsed = parse_cli_arguments(arguments);

    QStringList faults;
    // A usage error must carry words for the user, and help and version carry no options to check.
    // Only a run goes on to the option rules below.
    switch (parsed.outcome) {
    case ParsedCommandLine::usage_error:
        if (parsed.error.trimmed().isEmpty())
            faults << QStringLiteral("a usage error without words");
        return faults;
    case ParsedCommandLine::help:
    case ParsedCommandLine::version: return faults;
    case ParsedCommandLine::run: break;
    // An outcome outside the four is reported alone, because the options of an unknown outcome
    // give nothing to judge.
    default: return {QStringLiteral("outcome %1 is none of the four").arg(int(parsed.outcome))};
    }

    CliOptions const& o = parsed.options;
    if (command_name(o.command).isEmpty())
        faults << QStringLiteral("command %1 has no name").arg(int(o.command));
    // mid(1) leaves out the program name, so the command counts as given only when one of the fuzz
    // arguments names it.
    if (!arguments.mid(1).contains(command_name(o.command)))
        faults << QStringLiteral("the command %1 was not given").arg(command_name(o.command));
    if (o.timeout_s < CliOptions::min_timeout_s || o.timeout_s > CliOptions::max_timeout_s)
        faults << QStringLiteral("--timeout %1 s is out of range").arg(o.timeout_s);
    if (o.serial.size() > CliOptions::max_serial_chars
        || std::any_of(o.serial.begin(), o.serial.end(), [](QChar c) { return !c.isPrint(); }))
        faults << QStringLiteral("a serial of %1 characters, or not printable, was taken").arg(o.serial.size());
    const bool chooses_devices =
        o.command == CliOptions::Command::upgrade || o.command == CliOptions::Command::verify;
    // Only upgrade and verify choose devices, so --serial, --all or --wait taken with any other
    // command breaks the rules.
    if ((o.all || o.wait || !o.serial.isEmpty()) && !chooses_devices)
        faults << QStringLiteral("--serial, --all or --wait taken for %1").arg(command_name(o.command));
    if (o.all && !o.serial.isEmpty())
        faults << QStringLiteral("--serial and --all taken together");
    // A report file is only allowed with watch.
    if (!o.report_file.isEmpty() && o.command != CliOptions::Command::watch)
        faults << QStringLiteral("--report taken for %1").arg(command_name(o.command));
    return faults;
}

} // namespace FuzzChecks
