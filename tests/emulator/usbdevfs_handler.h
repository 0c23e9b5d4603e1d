// Serves the usbdevfs requests that libusb makes on an emulated device node.
//
// umockdev hands every ioctl on the node to this handler, on its own worker thread.
// Control transfers arrive as URBs: they are run on the device model when submitted
// and handed back when reaped.
#pragma once

#include "dfuse_device.h"

#include <umockdev.h>

#include <deque>
#include <map>
#include <mutex>

namespace Emulator {

class UsbdevfsHandler {
public:
    explicit UsbdevfsHandler(DfuseDevice* device);
    ~UsbdevfsHandler();
    UsbdevfsHandler(UsbdevfsHandler const&) = delete;
    UsbdevfsHandler& operator=(UsbdevfsHandler const&) = delete;

    UMockdevIoctlBase* ioctl_base() const { return base_; }

private:
    static gboolean on_handle_ioctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self);
    static void on_client_connected(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self);
    static void on_client_vanished(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self);

    void handle(UMockdevIoctlClient* client);
    void submit_urb(UMockdevIoctlClient* client, UMockdevIoctlData* arg);
    void reap_urb(UMockdevIoctlClient* client, UMockdevIoctlData* arg);

    DfuseDevice* device_;
    UMockdevIoctlBase* base_;
    std::mutex mutex_;
    // Client addresses of completed URBs, per open file of a client program.
    std::map<UMockdevIoctlClient*, std::deque<gulong>> completed_;
    // The device's plugging each open file was opened on: once the device was unplugged,
    // the file reaches nothing, also when a device comes back in the same place.
    std::map<UMockdevIoctlClient*, unsigned> opened_on_;
    // The open file that has claimed the interface, as the kernel keeps it: another one's
    // claim fails with EBUSY until it is released or that file is closed. Held weakly:
    // umockdev lets go of the client of a process killed in the middle of a request
    // without marking it disconnected, and the claim must go with it, as the kernel's does.
    GWeakRef claimant_;
    void set_claimant(UMockdevIoctlClient* client);
    // False for an open file made before the device was last plugged in.
    bool opened_on_current(UMockdevIoctlClient* client);
    // True when another open file than `client` holds the claim; the caller holds mutex_.
    bool held_by_other_than(UMockdevIoctlClient* client);
};

} // namespace Emulator
