// What must hold for the escaping of any text that a device or dfu-util gives.
#pragma once

#include <QByteArray>
#include <QStringList>

namespace FuzzChecks {

// Escapes `input`, read as UTF-8 and as raw UTF-16 (where lone surrogates occur), both as
// one field and as a child's lines; returns one sentence per broken rule.
QStringList check_device_text(QByteArray const& input);

} // namespace FuzzChecks
