// Serves the usbdevfs requests that libusb makes on an emulated device node.
//
// umockdev hands every ioctl on the node to this handler, on its own worker thread,
// which serves every device of the bus: nothing here may wait for device time. Control
// transfers arrive as URBs: they are run on the device model when submitted and handed
// back when reaped. An answer the device gives later (a read on the bus, a slow part's
// status) completes the submission then, from a timer, while the thread serves others.
#pragma once

#include "dfuse_device.h"

#include <umockdev.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>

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

    // Runs `what` on the worker's context at `when`, for `client` (held until then).
    struct Later;
    void run_later(UMockdevIoctlClient* client, DeviceClock::time_point when, std::function<void()> what);
    static gboolean on_later(gpointer later);
    void finish_submission(UMockdevIoctlClient* client, gulong urb_address);
    // Until when the last submission of `client` answered late waits (waited) for its
    // answer; the caller holds mutex_.
    DeviceClock::time_point answering_until(UMockdevIoctlClient* client) const;
    // The same of the open file that holds the claim; the caller holds mutex_.
    DeviceClock::time_point claimant_answering_until() const;

    DfuseDevice* device_;
    UMockdevIoctlBase* base_;
    std::mutex mutex_;
    // Client addresses of completed URBs, per open file of a client program.
    std::map<UMockdevIoctlClient*, std::deque<gulong>> completed_;
    // Timers of what is still to be done later; destroyed with the handler.
    std::set<GSource*> later_sources_;
    // Until when each client's last submission answered late waits (waited) for its answer.
    std::map<UMockdevIoctlClient*, DeviceClock::time_point> answering_until_;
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
