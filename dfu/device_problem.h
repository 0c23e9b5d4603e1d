// Why a device that is there cannot be used, read from what dfu-util says on standard error.
#pragma once

#include <QString>
#include <QStringList>

namespace DFU {

enum class DeviceProblem {
    none,
    // The user may not open the device node (no udev rule on Linux).
    no_access,
    // Another program holds the device.
    busy,
    // More than one DFU device is connected: dfu-util will not choose between them.
    several_devices,
    // The device is listed, but reading its identity (OTP area or firmware info block)
    // failed for another reason.
    unreadable,
};

// Looks for dfu-util's complaint that it cannot open our device (0483:df11) or claim its
// interface, and for libusb's reason in it; none when there is no such complaint. dfu-util
// -d 0483 probes DFU devices of every vendor: a complaint about another device is no
// problem of ours.
DeviceProblem diagnose_errors(QString const& errors);
// dfu-util's complaints about DFU devices other than ours, one line each, for the log.
QStringList other_devices_complaints(QString const& errors);

// The info log line for a problem, with the same advice; empty for none.
QString problem_log_text(DeviceProblem problem);

} // namespace DFU
