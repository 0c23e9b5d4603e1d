// What must hold for the command line's reading of any arguments.
#pragma once

#include <QByteArray>
#include <QStringList>

namespace FuzzChecks {

// Reads `input` as arguments (separated by NUL bytes, as the kernel hands them over) and
// parses them as vantrel-upgrade-cli does; returns one sentence per broken rule.
QStringList check_cli_options(QByteArray const& input);

} // namespace FuzzChecks
