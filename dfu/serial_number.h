// How two serial numbers of devices are compared: one rule for every place that compares them.
#pragma once

#include <QString>

namespace DFU {

// Whether `a` and `b` name the same device. dfu-util prints a serial as the device gives
// it, and people type it in either case: "3276365d3133" is "3276365D3133". A serial the
// tool holds (typed with --serial, or kept from an earlier listing) is found in a listing
// this way, wherever that happens. Within one listing the lines of one device repeat its
// serial byte for byte; the parser tells devices apart on those exact bytes.
bool same_serial(QString const& a, QString const& b);

// The form of a serial under which serials that are the same compare equal: for sets and
// maps of serials.
QString serial_key(QString const& serial);

} // namespace DFU
