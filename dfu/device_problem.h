// Why a device that is there cannot be used, read from what dfu-util says on standard error.
#pragma once

#include <QString>

namespace DFU {

enum class DeviceProblem {
    none,
    // The user may not open the device node (no udev rule on Linux).
    no_access,
    // Another program holds the device.
    busy,
    // More than one DFU device is connected: dfu-util will not choose between them.
    several_devices,
};

// Looks for dfu-util's complaint that it cannot open a device or claim its interface, and
// for libusb's reason in it; none when there is no such complaint.
DeviceProblem diagnose_errors(QString const& errors);

// The info log line for a problem, with the same advice; empty for none.
QString problem_log_text(DeviceProblem problem);

} // namespace DFU
