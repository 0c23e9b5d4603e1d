// How serial numbers compare: the one rule, used wherever two serials are held against each other.
#pragma once

#include <QString>
#include <QStringList>

namespace DFU {

// DfuSe serials are hex digits that dfu-util prints as the device reports them, in either
// case: two serials name the same device when they are equal ignoring case.
bool same_serial(QString const& a, QString const& b);
// Whether `serials` holds `serial`, compared as above.
bool serial_in(QStringList const& serials, QString const& serial);

} // namespace DFU
