// Serial numbers compared ignoring case.
#include "dfu/serial.h"

#include <algorithm>

namespace DFU {

bool same_serial(QString const& a, QString const& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool serial_in(QStringList const& serials, QString const& serial)
{
    return std::any_of(serials.begin(), serials.end(),
                       [&serial](QString const& listed) { return same_serial(listed, serial); });
}

} // namespace DFU
