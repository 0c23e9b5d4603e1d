// What must hold for a transfer's progress read from any output of dfu-util, however it arrives.
#pragma once

#include <QByteArray>
#include <QStringList>

namespace FuzzChecks {

// Cuts `output` into lines as the runner does (whole, byte by byte, and in pieces of
// sizes drawn from the input itself) and reads a download's and a read-back's progress
// from them; returns one sentence per broken rule, empty when all hold.
QStringList check_progress(QByteArray const& output);

} // namespace FuzzChecks
