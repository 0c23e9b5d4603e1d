// What must hold for the diagnosis of any standard error of dfu-util.
#pragma once

#include <QByteArray>
#include <QStringList>

namespace FuzzChecks {

// Diagnoses `errors` (read as the runner reads standard error) and variants of it that
// must give the same verdict; returns one sentence per broken rule, empty when all hold.
QStringList check_diagnosis(QByteArray const& errors);

} // namespace FuzzChecks
