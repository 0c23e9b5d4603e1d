// DeviceLink: what the engine does to devices (scan, read identity, write, read back and compare), behind one seam.
#pragma once

#include "dfu/command.h"
#include "dfu/device_info.h"

#include <QString>

#include <functional>

namespace DFU {

// Told the transfer's percentage (0 to 100, never going back) whenever the device link
// learns more of it; called in the thread that runs the transfer.
using ProgressHandler = std::function<void(int percent)>;

class WriteGuard;

// What became of a write: the run, and whether the whole image reached the device.
struct WriteResult {
    CommandResult run;
    bool written = false;
};

// How a read-back of the image's length ended.
enum class Verification {
    // The device's flash holds exactly the image.
    matches,
    // It was read whole and holds something else.
    differs,
    // It could not be read (the read failed, or delivered too little).
    read_failed,
    // The read was ended by cancel_reads() (a stop): nothing is known about the flash.
    cancelled,
};

// The worker and the command line reach devices only through this: dfu-util behind it
// in the product (DfuUtilLink), a scripted stand-in in tests. Every operation that
// touches one device names it by its serial, so that it reaches the device that was
// listed and judged, never another one plugged in since; an empty serial leaves the
// choice to the link.
//
// One thread at a time runs a link's operations; cancel_reads() may come from any thread.
class DeviceLink {
public:
    virtual ~DeviceLink() = default;

    // One listing of what is connected.
    virtual ScanResult scan() = 0;
    // Reads the device's OTP record and firmware info block into `info` (a firmware of
    // another product than the OTP record names leaves FW_revision empty). The result
    // is the OTP read's, extended by what went wrong after it; exit_code 0 when both reads
    // delivered. `service_build`: a blank OTP area accepts whatever firmware is there.
    virtual CommandResult read_identity(DeviceItem const& item, DeviceInfo* info, bool service_build) = 0;
    // Writes the image to flash at 0x08000000; the device then leaves DFU mode. Never
    // ended by cancel_reads(), nor by anything that befalls the program: an interrupted
    // write can leave the device without firmware. Only `guard` ends it (when it falls
    // silent for the guard's limit, or when its end is requested); without a guard it
    // runs to its end.
    virtual WriteResult download(QString const& image, QString const& serial, ProgressHandler const& on_progress,
                                 WriteGuard* guard) = 0;
    // Reads flash back over the image's length into `read_back` and compares byte for byte.
    virtual Verification read_back_and_compare(QString const& image, QString const& read_back, QString const& serial,
                                               ProgressHandler const& on_progress) = 0;
    // Ends listings and reads that run or start from now on, so that a hanging device
    // cannot hold up a stop; writes are left to finish.
    virtual void cancel_reads() = 0;
};

} // namespace DFU
