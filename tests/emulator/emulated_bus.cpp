// Plugging the emulated devices in and out of the umockdev testbed.
#include "emulated_bus.h"

#include "usb_descriptors.h"

#include <cerrno>
#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace Emulator {

namespace {

// How often an event is tried, and how long one try may take before it counts as hung.
constexpr int uevent_attempts = 3;
constexpr int uevent_attempt_limit_ms = 2000;

// umockdev's sender aborts the whole process when a listener goes away between its
// connect and its send: a dfu-util run (libusb listens for uevents too) that ends just as
// the device leaves DFU mode. The harness must outlive that, so every event is sent from
// a child of its own (forked, so still under the preload) and sent again when the child
// died; at worst a listener hears of the change twice.
void send_uevent(UMockdevTestbed* testbed, QString const& sysfs_path, const char* action)
{
    const QByteArray path = sysfs_path.toUtf8();
    for (int attempt = 0; attempt < uevent_attempts; ++attempt) {
        const pid_t pid = fork();
        if (pid < 0)
            break;
        if (pid == 0) {
            umockdev_testbed_uevent(testbed, path.constData(), action);
            _exit(0);
        }
        int status = 0;
        pid_t ended = 0;
        for (int waited_ms = 0; waited_ms <= uevent_attempt_limit_ms; ++waited_ms) {
            ended = waitpid(pid, &status, WNOHANG);
            if (ended != 0 && !(ended < 0 && errno == EINTR))
                break;
            g_usleep(1000);
        }
        if (ended == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            continue;
        }
        if (ended == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            return;
    }
    g_printerr("emulator: the %s event of %s was not sent\n", action, path.constData());
}

QString usb_root_path(int busnum)
{
    return QStringLiteral("/sys/devices/pci0000:00/0000:00:14.0/usb%1").arg(busnum);
}

QString hub_sysfs_path()
{
    return usb_root_path(hub_busnum) + QLatin1Char('/') + QLatin1String(hub_sysfs_name);
}

QString dec3(int v)
{
    return QStringLiteral("%1").arg(v, 3, 10, QLatin1Char('0'));
}

QString hex4(int v)
{
    return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0'));
}

} // namespace

QString testbed_description(UsbIdentity const& id, QString const& sysfs_path)
{
    const QByteArray descriptors = device_descriptor(id) + configuration_descriptor(id);
    QStringList lines;
    lines << QStringLiteral("P: ") + sysfs_path.mid(QStringLiteral("/sys").size())
          << QStringLiteral("N: bus/usb/%1/%2").arg(dec3(id.busnum), dec3(id.devnum))
          << QStringLiteral("E: DEVNAME=/dev/bus/usb/%1/%2").arg(dec3(id.busnum), dec3(id.devnum))
          << QStringLiteral("E: SUBSYSTEM=usb")
          << QStringLiteral("E: DEVTYPE=usb_device")
          << QStringLiteral("E: DRIVER=usb")
          << QStringLiteral("E: PRODUCT=%1/%2/%3")
                 .arg(QString::number(id.vendor, 16), QString::number(id.product, 16),
                      QString::number(id.bcd_device, 16))
          << QStringLiteral("E: BUSNUM=") + dec3(id.busnum)
          << QStringLiteral("E: DEVNUM=") + dec3(id.devnum)
          << QStringLiteral("A: busnum=%1").arg(id.busnum)
          << QStringLiteral("A: devnum=%1").arg(id.devnum)
          << QStringLiteral("A: speed=12")
          << QStringLiteral("A: bConfigurationValue=1")
          << QStringLiteral("A: bNumConfigurations=1")
          << QStringLiteral("A: bNumInterfaces= 1")
          << QStringLiteral("A: bDeviceClass=00")
          << QStringLiteral("A: bMaxPacketSize0=64")
          << QStringLiteral("A: idVendor=") + hex4(id.vendor)
          << QStringLiteral("A: idProduct=") + hex4(id.product)
          << QStringLiteral("A: bcdDevice=") + hex4(id.bcd_device)
          << QStringLiteral("A: manufacturer=") + id.manufacturer
          << QStringLiteral("A: product=") + id.product_name
          << QStringLiteral("A: serial=") + id.serial
          << QStringLiteral("H: descriptors=") + QString::fromLatin1(descriptors.toHex().toUpper());
    return lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n");
}

QString hub_testbed_description(QString const& sysfs_path)
{
    // Device descriptor (USB 2.0, class hub, 1d6b:0002), one configuration with one hub
    // interface and its interrupt endpoint: nothing that dfu-util would look at.
    const QByteArray descriptors = QByteArray::fromHex("12010002090001406b1d020000010000000001"
                                                       "09021900010100e000"
                                                       "090400000109000000"
                                                       "0705810304000c");
    QStringList lines;
    lines << QStringLiteral("P: ") + sysfs_path.mid(QStringLiteral("/sys").size())
          << QStringLiteral("N: bus/usb/%1/%2").arg(dec3(hub_busnum), dec3(hub_devnum))
          << QStringLiteral("E: DEVNAME=/dev/bus/usb/%1/%2").arg(dec3(hub_busnum), dec3(hub_devnum))
          << QStringLiteral("E: SUBSYSTEM=usb") << QStringLiteral("E: DEVTYPE=usb_device")
          << QStringLiteral("E: DRIVER=usb") << QStringLiteral("E: PRODUCT=1d6b/2/0")
          << QStringLiteral("E: BUSNUM=") + dec3(hub_busnum) << QStringLiteral("E: DEVNUM=") + dec3(hub_devnum)
          << QStringLiteral("A: busnum=%1").arg(hub_busnum) << QStringLiteral("A: devnum=%1").arg(hub_devnum)
          << QStringLiteral("A: speed=480") << QStringLiteral("A: bConfigurationValue=1")
          << QStringLiteral("A: bNumConfigurations=1") << QStringLiteral("A: bNumInterfaces= 1")
          << QStringLiteral("A: bDeviceClass=09") << QStringLiteral("A: bMaxPacketSize0=64")
          << QStringLiteral("A: idVendor=1d6b") << QStringLiteral("A: idProduct=0002")
          << QStringLiteral("A: bcdDevice=0000") << QStringLiteral("A: product=Flapping hub")
          << QStringLiteral("H: descriptors=") + QString::fromLatin1(descriptors.toHex().toUpper());
    return lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n");
}

EmulatedBus::EmulatedBus(QString const& folder) : bus_state_(folder), testbed_(umockdev_testbed_new())
{
    const BusFolder bus(folder);
    behind_hub_ = bus.is_bus();
    if (behind_hub_) {
        for (int port = 1; port <= bus.device_count(); ++port) {
            bootloaders_.push_back(std::make_unique<Slot>());
            const StateFolder state = bus.device(port);
            make_slot(*bootloaders_.back(), stm32_dfuse_bootloader_on_hub(state.serial(), port), state);
        }
    } else {
        bootloaders_.push_back(std::make_unique<Slot>());
        make_slot(*bootloaders_.back(), stm32_dfuse_bootloader(bus_state_.serial()), bus_state_);
    }
    make_slot(foreign_, foreign_dfu_device(), StateFolder(QString()));
}

void EmulatedBus::make_slot(Slot& slot, UsbIdentity const& identity, StateFolder const& state)
{
    slot.bus = this;
    slot.state = state;
    slot.device = std::make_unique<DfuseDevice>(identity, state);
    slot.handler = std::make_unique<UsbdevfsHandler>(slot.device.get());
    // The device's lock is held here: only hand the news to the main loop.
    slot.device->set_disconnect_handler([this]() { g_idle_add(on_device_disconnected, this); });
}

EmulatedBus::~EmulatedBus()
{
    if (poll_source_)
        g_source_remove(poll_source_);
    if (storm_source_)
        g_source_remove(storm_source_);
    // The bus goes away with the harness: not an unplugging worth a log line.
    for (auto& slot : bootloaders_) {
        if (slot->reattach_source)
            g_source_remove(slot->reattach_source);
        if (slot->plugged)
            unplug(*slot, false);
    }
    if (foreign_.plugged)
        unplug(foreign_, false);
    g_object_unref(testbed_);
}

QString EmulatedBus::root_dir() const
{
    gchar* dir = umockdev_testbed_get_root_dir(testbed_);
    const QString result = QString::fromUtf8(dir);
    g_free(dir);
    return result;
}

QString EmulatedBus::sysfs_path(UsbIdentity const& id) const
{
    // A device behind the hub sits in the hub's folder, as the kernel shows it.
    const bool behind_hub = id.sysfs_name.startsWith(QLatin1String(hub_sysfs_name) + QLatin1Char('.'));
    return (behind_hub ? hub_sysfs_path() : usb_root_path(id.busnum)) + QLatin1Char('/') + id.sysfs_name;
}

QString EmulatedBus::device_node(UsbIdentity const& id) const
{
    return QStringLiteral("/dev/bus/usb/%1/%2").arg(dec3(id.busnum), dec3(id.devnum));
}

void EmulatedBus::start()
{
    // The devices of a bus of several hang from the hub: it is there first.
    if (behind_hub_)
        plug_hub();
    sync();
    if (!poll_source_)
        poll_source_ = g_timeout_add(attach_poll_interval_ms, on_poll, this);
}

gboolean EmulatedBus::on_poll(gpointer self)
{
    static_cast<EmulatedBus*>(self)->sync();
    return G_SOURCE_CONTINUE;
}

gboolean EmulatedBus::on_device_disconnected(gpointer self)
{
    static_cast<EmulatedBus*>(self)->sync();
    return G_SOURCE_REMOVE;
}

gboolean EmulatedBus::on_reattach(gpointer data)
{
    auto* slot = static_cast<Slot*>(data);
    slot->reattach_source = 0;
    StateFolder const& state = slot->state;
    if (state.faults().never_back)
        return G_SOURCE_REMOVE;
    const QByteArray flash = state.reattach_flash();
    if (!flash.isEmpty()) {
        MemoryRegion const& region = slot->device->identity().alts[flash_alt].region;
        state.store_memory(region, state.load_memory(region).replace(0, flash.size(), flash));
        state.set_reattach_flash(QByteArray());
    }
    state.set_attached(true);
    slot->bus->sync();
    return G_SOURCE_REMOVE;
}

void EmulatedBus::sync_bootloader(Slot& slot)
{
    StateFolder const& state = slot.state;
    if (state.swap_ready()) {
        // Another device takes this one's place: unplugged, and the other plugged in
        // within one pass, so that no program sees the memories of one under the
        // serial of the other.
        if (slot.plugged)
            unplug(slot);
        state.take_staged_swap();
        state.append_log(QStringLiteral("swap"));
    }
    if (slot.plugged && !slot.device->present()) {
        // Left DFU mode or vanished: gone from the bus, perhaps back later.
        unplug(slot);
        const int delay = state.reattach_after_ms();
        if (delay >= 0 && !slot.reattach_source && !state.faults().never_back)
            slot.reattach_source = g_timeout_add(guint(delay), on_reattach, &slot);
    }
    const bool wanted = state.attached();
    if (wanted && !slot.plugged)
        plug(slot);
    else if (!wanted && slot.plugged)
        unplug(slot);
}

void EmulatedBus::sync()
{
    for (auto& slot : bootloaders_)
        sync_bootloader(*slot);

    const bool want_foreign = bus_state_.second_device();
    if (want_foreign && !foreign_.plugged)
        plug(foreign_);
    else if (!want_foreign && foreign_.plugged)
        unplug(foreign_);

    const QString storm = bus_state_.event_storm();
    if (!storm.isEmpty()) {
        bus_state_.set_event_storm(QString());
        start_storm(storm);
    }
}

bool EmulatedBus::plug_hub()
{
    if (hub_plugged_)
        return true;
    GError* error = nullptr;
    const QByteArray description = hub_testbed_description(hub_sysfs_path()).toUtf8();
    if (!umockdev_testbed_add_from_string(testbed_, description.constData(), &error)) {
        g_printerr("emulator: cannot add the hub: %s\n", error->message);
        g_error_free(error);
        return false;
    }
    hub_plugged_ = true;
    send_uevent(testbed_, hub_sysfs_path(), "add");
    return true;
}

void EmulatedBus::start_storm(QString const& request)
{
    const QStringList parts = request.split(QLatin1Char(' '));
    const int every_ms = parts.value(1).toInt();
    const int for_ms = parts.value(2).toInt();
    if (parts.size() != 3 || every_ms <= 0 || for_ms <= 0 || !plug_hub())
        return;
    if (storm_source_)
        g_source_remove(storm_source_);
    storm_action_ = parts[0].toLatin1();
    storm_end_us_ = g_get_monotonic_time() + gint64(for_ms) * 1000;
    storm_events_ = 0;
    bus_state_.append_log(QStringLiteral("event storm %1 every %2 ms for %3 ms").arg(parts[0]).arg(every_ms).arg(for_ms));
    storm_source_ = g_timeout_add(guint(every_ms), on_storm_tick, this);
}

gboolean EmulatedBus::on_storm_tick(gpointer self)
{
    auto* bus = static_cast<EmulatedBus*>(self);
    if (g_get_monotonic_time() >= bus->storm_end_us_) {
        bus->bus_state_.append_log(QStringLiteral("event storm over: %1 events").arg(bus->storm_events_));
        bus->storm_source_ = 0;
        return G_SOURCE_REMOVE;
    }
    send_uevent(bus->testbed_, hub_sysfs_path(), bus->storm_action_.constData());
    ++bus->storm_events_;
    return G_SOURCE_CONTINUE;
}

void EmulatedBus::plug(Slot& slot)
{
    slot.device->power_on();
    UsbIdentity const& id = slot.device->identity();
    GError* error = nullptr;
    const QByteArray description = testbed_description(id, sysfs_path(id)).toUtf8();
    if (!umockdev_testbed_add_from_string(testbed_, description.constData(), &error)) {
        g_printerr("emulator: cannot add %s: %s\n", qPrintable(id.sysfs_name), error->message);
        g_error_free(error);
        return;
    }
    if (!umockdev_testbed_attach_ioctl(testbed_, qPrintable(device_node(id)), slot.handler->ioctl_base(), &error)) {
        g_printerr("emulator: cannot serve %s: %s\n", qPrintable(device_node(id)), error->message);
        g_error_free(error);
    }
    slot.plugged = true;
    // Programs that watch udev (the tool's hotplug monitor) hear of the new device.
    send_uevent(testbed_, sysfs_path(id), "add");
    if (&slot != &foreign_)
        slot.state.append_log(QStringLiteral("attach serial=") + id.serial);
}

void EmulatedBus::unplug(Slot& slot, bool logged)
{
    slot.device->power_off();
    UsbIdentity const& id = slot.device->identity();
    // Sent while the device is still in the testbed: umockdev looks it up to send it.
    send_uevent(testbed_, sysfs_path(id), "remove");
    umockdev_testbed_detach_ioctl(testbed_, qPrintable(device_node(id)), nullptr);
    umockdev_testbed_remove_device(testbed_, qPrintable(sysfs_path(id)));
    slot.plugged = false;
    if (logged && &slot != &foreign_)
        slot.state.append_log(QStringLiteral("detach"));
}

} // namespace Emulator
