// The umockdev testbed with the emulated devices plugged in and out as the state folders say.
//
// The bus serves one bootloader (a state folder: the device at 1-1) or several (a bus
// folder: the devices at 1-3.1 … 1-3.N, behind an emulated hub), each with its own state
// folder. A bootloader is attached while its state folder says "attached"; it
// disconnects by itself at leave or when it vanishes, and comes back after its re-attach
// delay when one is set (unless the never-back fault keeps it away). A staged swap puts
// another device in its place. The other vendor's device is attached while the bus's
// "second_device" says so. An event storm asked for plugs in the USB hub (already there
// on a bus of several), which then sends the storm's uevents; it stays plugged.
// Everything here runs on the harness's main loop; the devices' ioctls are served on
// umockdev's worker thread.
#pragma once

#include "bus_folder.h"
#include "dfuse_device.h"
#include "usbdevfs_handler.h"

#include <umockdev.h>

#include <memory>
#include <vector>

namespace Emulator {

// How often the state folders are looked at for plugging and unplugging from outside.
constexpr int attach_poll_interval_ms = 10;

class EmulatedBus {
public:
    // `folder`: a bus folder, or the state folder of a lone device.
    explicit EmulatedBus(QString const& folder);
    ~EmulatedBus();
    EmulatedBus(EmulatedBus const&) = delete;
    EmulatedBus& operator=(EmulatedBus const&) = delete;

    // The testbed's root; programs see the emulated devices with it as UMOCKDEV_DIR.
    QString root_dir() const;
    // Attaches or detaches devices to match the state folders; starts the poll timer.
    void start();

private:
    struct Slot {
        EmulatedBus* bus = nullptr;
        // Empty for the other vendor's device, which keeps nothing.
        StateFolder state{QString()};
        std::unique_ptr<DfuseDevice> device;
        std::unique_ptr<UsbdevfsHandler> handler;
        bool plugged = false;
        guint reattach_source = 0;
    };

    static gboolean on_poll(gpointer self);
    static gboolean on_reattach(gpointer slot);
    static gboolean on_device_disconnected(gpointer self);
    static gboolean on_storm_tick(gpointer self);
    void make_slot(Slot& slot, UsbIdentity const& identity, StateFolder const& state);
    void sync();
    void sync_bootloader(Slot& slot);
    void start_storm(QString const& request);
    bool plug_hub();
    void plug(Slot& slot);
    void unplug(Slot& slot, bool logged = true);
    QString sysfs_path(UsbIdentity const& id) const;
    QString device_node(UsbIdentity const& id) const;

    // Where the bus's own settings (second device, event storm) are kept.
    StateFolder bus_state_;
    UMockdevTestbed* testbed_;
    std::vector<std::unique_ptr<Slot>> bootloaders_;
    Slot foreign_;
    guint poll_source_ = 0;
    // The bootloaders hang from the hub (a bus of several).
    bool behind_hub_ = false;
    bool hub_plugged_ = false;
    guint storm_source_ = 0;
    QByteArray storm_action_;
    gint64 storm_end_us_ = 0;
    int storm_events_ = 0;
};

// The testbed description (umockdev's P:/N:/E:/A:/H: lines) of a device.
QString testbed_description(UsbIdentity const& id, QString const& sysfs_path);
// The same of a USB hub, a device without DFU interfaces.
QString hub_testbed_description(QString const& sysfs_path);

} // namespace Emulator
