// A bus of several emulated bootloaders: a folder holding one state folder per hub port.
//
// The folder's file "devices" holds how many bootloaders hang from the emulated hub; the
// device on port K (1-3.K, as dfu-util shows its path) keeps its state in the subfolder
// K, a state folder like any other, so every per-device command works on it. The bus's
// own files are those that belong to the bus rather than to a device: second_device and
// event_storm. A state folder without "devices" is a bus with one bootloader at 1-1.
#pragma once

#include "state_folder.h"

#include <QString>
#include <QStringList>

namespace Emulator {

class BusFolder {
public:
    explicit BusFolder(QString path);

    QString path() const { return path_; }
    // True when the folder is a bus of several bootloaders (has "devices").
    bool is_bus() const;
    // How many bootloaders hang from the hub; 0 when the folder is no bus.
    int device_count() const;
    // The state folder of the device on hub port `port` (1 to device_count()).
    StateFolder device(int port) const;
    // The bus's own files (second device, event storm).
    StateFolder bus_state() const { return StateFolder(path_); }

    // Makes the folder a bus of `count` bootloaders; a device folder not there yet is
    // set up factory-fresh with serial_for_port(). False with `error` when it cannot.
    bool create(int count, QString* error) const;

    // The serial a device on this port has by default: the lone device's default serial
    // on port 1, then counting up (3276365A3236 on port 2…).
    static QString serial_for_port(int port);
    // The serial a factory-fresh device in this state folder has: its port's on a bus of
    // several, the default one otherwise.
    static QString factory_serial(StateFolder const& device);

private:
    QString path_;
};

} // namespace Emulator
