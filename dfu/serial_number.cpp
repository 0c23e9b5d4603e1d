// The comparison of serial numbers.
#include "dfu/serial_number.h"

namespace DFU {

QString serial_key(QString const& serial)
{
    return serial.toCaseFolded();
}

bool same_serial(QString const& a, QString const& b)
{
    return serial_key(a) == serial_key(b);
}

} // namespace DFU
