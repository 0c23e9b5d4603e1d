// UsbHotplugMonitor: tells when a USB device is added, removed or changed, from udev's monitor where one delivers events.
#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

// Lives in a thread with an event loop (the GUI thread); its signals come from there.
class UsbHotplugMonitor : public QObject {
    Q_OBJECT

public:
    explicit UsbHotplugMonitor(QObject* parent = nullptr);
    ~UsbHotplugMonitor() override;

    // Opens the monitor. True when add and remove events can be expected from now on:
    // udev's daemon runs (a container without it accepts a monitor that never delivers),
    // or the program runs on umockdev's emulated bus, whose testbed sends the events.
    bool start();

    // Messages that the monitor could not take and skipped (malformed, or from a sender
    // udev does not trust); any local process can send one to its socket.
    quint64 skipped_messages() const { return skipped_messages_; }

signals:
    // A USB device was added, removed or changed (a `change` comes, for example, after
    // `udevadm trigger` applied a new permission rule), or events were lost: the devices
    // are worth a look. One signal for all that was queued at once.
    void usb_devices_changed();
    // The monitor's socket broke down: no more events will come.
    void ended();

private:
    void receive();
    void end();

    struct Udev;
    std::unique_ptr<Udev> udev_;
    QSocketNotifier* notifier_ = nullptr;
    quint64 skipped_messages_ = 0;
};
