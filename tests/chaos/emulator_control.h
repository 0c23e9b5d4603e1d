// The emulated bootloader for the soak: the harness serving it on an emulated bus, its
// state folder set up between and during cycles, and its log read as it grows.
#pragma once

#include "state_folder.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace Chaos {

class EmulatorControl {
public:
    explicit EmulatorControl(QString harness);
    // Ends the harness: the bus and its devices go with it.
    ~EmulatorControl();
    EmulatorControl(EmulatorControl const&) = delete;
    EmulatorControl& operator=(EmulatorControl const&) = delete;

    // A factory-fresh device, unplugged, in `state_dir`, served on a new bus.
    bool start(QString const& state_dir, QString* why);
    bool running() const;
    // `base` with what makes a program see the emulated bus.
    QProcessEnvironment bus_environment(QProcessEnvironment base) const;

    Emulator::StateFolder state() const { return Emulator::StateFolder(state_dir_); }
    bool setup(QStringList const& options, QString* why);
    // Another device, set up by `options`, takes the place of the plugged one.
    bool swap_in(QStringList const& options, QString* why);
    // The log lines the device wrote since the last call.
    QStringList new_log_lines();
    QByteArray flash() const;

private:
    QString harness_;
    QString state_dir_;
    QProcess serve_;
    QStringList bus_variables_;
    qint64 log_offset_ = 0;
    QByteArray partial_line_;
};

} // namespace Chaos
