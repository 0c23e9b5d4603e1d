// UsbHotplugMonitor: a libudev monitor of USB devices on the "udev" source, read from a socket notifier.
#include "hotplug/usb_hotplug_monitor.h"

#include <QDebug>
#include <QSocketNotifier>
#include <QtGlobal>

#include <cerrno>
#include <cstring>

#ifdef VANTREL_HAVE_LIBUDEV
#include <libudev.h>

struct UsbHotplugMonitor::Udev {
    udev* context = nullptr;
    udev_monitor* monitor = nullptr;
    ~Udev()
    {
        if (monitor)
            udev_monitor_unref(monitor);
        if (context)
            udev_unref(context);
    }
};
#else
struct UsbHotplugMonitor::Udev {};
#endif

namespace {

#ifdef VANTREL_HAVE_LIBUDEV
// umockdev's preload library serves its testbed under this folder and sends the
// testbed's uevents itself; no udev daemon runs there.
bool on_emulated_bus()
{
    return !qEnvironmentVariableIsEmpty("UMOCKDEV_DIR");
}

// The actions that can change what a listing shows or whether a device can be opened.
bool is_counted_action(const char* action)
{
    return action
           && (std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0
               || std::strcmp(action, "change") == 0);
}

// Errors of the socket itself: no message will ever come through it again. Every other
// error is one message's (libudev rejects a short or malformed message with EINVAL, a
// message from an untrusted sender with EAGAIN, and so on), and the message is gone.
bool is_socket_error(int error)
{
    return error == EBADF || error == ENOTSOCK || error == EFAULT || error == ENOTCONN;
}

// Messages taken at one wake-up at most; the rest waits for the next one, so that a
// flood of messages cannot hold the event loop.
constexpr int max_messages_per_wakeup = 256;
#endif

} // namespace

UsbHotplugMonitor::UsbHotplugMonitor(QObject* parent) : QObject(parent) {}

UsbHotplugMonitor::~UsbHotplugMonitor() = default;

bool UsbHotplugMonitor::start()
{
#ifdef VANTREL_HAVE_LIBUDEV
    auto udev = std::make_unique<Udev>();
    udev->context = udev_new();
    if (!udev->context) {
        qInfo() << "Hotplug: no udev here; scanning at the fixed pauses";
        return false;
    }
    // Only the daemon sends events on the "udev" source; without it (a container) a
    // monitor opens fine and stays silent.
    udev_queue* queue = udev_queue_new(udev->context);
    const bool daemon_runs = queue && udev_queue_get_udev_is_active(queue);
    if (queue)
        udev_queue_unref(queue);
    if (!daemon_runs && !on_emulated_bus()) {
        qInfo() << "Hotplug: udev is not running; scanning at the fixed pauses";
        return false;
    }
    // The "udev" source, not "kernel": its events come after the rules ran, so the device
    // node's permissions are in place when the scan starts.
    udev->monitor = udev_monitor_new_from_netlink(udev->context, "udev");
    if (!udev->monitor || udev_monitor_filter_add_match_subsystem_devtype(udev->monitor, "usb", "usb_device") < 0
        || udev_monitor_enable_receiving(udev->monitor) < 0 || udev_monitor_get_fd(udev->monitor) < 0) {
        qInfo() << "Hotplug: cannot watch USB devices through udev; scanning at the fixed pauses";
        return false;
    }
    udev_ = std::move(udev);
    notifier_ = new QSocketNotifier(udev_monitor_get_fd(udev_->monitor), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &UsbHotplugMonitor::receive);
    qInfo() << "Hotplug: watching USB devices come and go through udev";
    return true;
#else
    qInfo() << "Hotplug: built without udev; scanning at the fixed pauses";
    return false;
#endif
}

void UsbHotplugMonitor::receive()
{
#ifdef VANTREL_HAVE_LIBUDEV
    bool changed = false;
    // The socket does not block: take what is queued.
    for (int taken = 0; taken < max_messages_per_wakeup; ++taken) {
        errno = 0;
        udev_device* device = udev_monitor_receive_device(udev_->monitor);
        if (!device) {
            const int error = errno;
            if (error == ENOBUFS) {
                // The socket overflowed and events were lost: a scan finds out what changed.
                changed = true;
                continue;
            }
            if (error == 0 || error == EAGAIN || error == EWOULDBLOCK || error == EINTR)
                break;
            if (is_socket_error(error)) {
                qInfo() << "Hotplug: the udev monitor failed:" << std::strerror(error);
                end();
                return;
            }
            if (skipped_messages_++ == 0)
                qDebug() << "Hotplug: skipped a message that the udev monitor could not take:" << std::strerror(error);
            continue;
        }
        if (is_counted_action(udev_device_get_action(device)))
            changed = true;
        udev_device_unref(device);
    }
    if (changed)
        emit usb_devices_changed();
#endif
}

void UsbHotplugMonitor::end()
{
    delete notifier_;
    notifier_ = nullptr;
    udev_.reset();
    emit ended();
}
