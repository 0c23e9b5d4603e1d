// Serial numbers compared ignoring case.
#include "dfu/serial.h"

#include <algorithm>

namespace DFU {

// Case folding makes "3276365d3133" and "3276365D3133" give the same key, so both fall into one
// set or map entry.
QString serial_key(QString const& serial)
{
    return serial.toCaseFolded();
}

bool same_serial(QString const& a, QString const& b)
{
    return serial_key(a) == serial_key(b);
}

bool serial_in(QStringList const& serials, QString const& serial)
{
    // False on an empty list; the search stops at the first serial that matches.
    return std::any_of(serials.begin(), serials.end(),
                       [&serial](QString const& listed) { return same_serial(listed, serial); });
}

} // namespace DFU
