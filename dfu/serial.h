// How serial numbers compare: the one rule, used wherever two serials are held against each other.
#pragma once

#include <QString>
#include <QStringList>

namespace DFU {

// dfu-util prints a serial as the device gives it, and people type it in either case:
// "3276365d3133" is "3276365D3133". A serial the tool holds (typed with --serial, or kept
// from an earlier listing) is found in a listing this way, wherever that happens.
bool same_serial(QString const& a, QString const& b);
// Whether `serials` holds `serial`, compared as above.
bool serial_in(QStringList const& serials, QString const& serial);
// The form of a serial under which serials that are the same compare equal: for sets and
// maps of serials. Within one listing the lines of one device repeat its serial byte for
// byte; the parser tells devices apart on those exact bytes.
QString serial_key(QString const& serial);

} // namespace DFU
