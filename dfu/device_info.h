// What a scan found (DeviceItem, ScanResult) and what was read from the connected device (DeviceInfo).
#pragma once

#include "device/fw_info.h"
#include "device/otp_info.h"
#include "device/product.h"
#include "dfu/device_problem.h"

#include <QDebug>
#include <QList>
#include <QString>

namespace DFU {

struct DeviceItem {
    QString serial;
    // Where it sits on the bus, as the listing shows it ("1-3.2"); empty when unknown.
    QString port;
};

// A device in DFU mode that the listing shows besides the supported bootloader: another
// vendor's, or another release. It is never read or written.
struct OtherDevice {
    // "1209:70b1", as listed.
    QString usb_id;
    // As listed; dfu-util prints "UNKNOWN" for one it cannot read.
    QString serial;

    bool operator==(OtherDevice const& other) const { return usb_id == other.usb_id && serial == other.serial; }
};

struct ScanResult {
    int error = 1;
    QList<DeviceItem> devices;
    // A device that dfu-util saw but could not open; it is not among `devices`.
    DeviceProblem problem = DeviceProblem::none;
    // The listing itself failed (dfu-util's exit status was not 0): it says nothing
    // about which devices are there.
    bool listing_failed = false;
    // The other DFU devices of the listing, one entry per device.
    QList<OtherDevice> others;
};

struct DeviceInfo {
    // The serial of the listed device it was read from.
    QString serial;
    bool valid = false;
    QString FW_revision;
    Device::OTP_Info OTP_info;
    Device::FW_Info FW_info;
    Device::Type type = Device::Invalid;

    operator QString() const;
};

QDebug operator<<(QDebug dbg, DeviceInfo const& info);

} // namespace DFU
