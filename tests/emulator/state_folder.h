// The state folder: what the emulated device keeps between processes, and its log.
//
// Every dfu-util run is a new process, and tests look at the device from outside, so
// the device lives in files: flash.bin, otp.bin, option_bytes.bin, device_feature.bin,
// serial, attached ("yes"/"no"), faults, reattach_after_ms, reattach_flash.bin, busy_ms,
// second_device ("yes"/"no"), released (a held download may go on), event_storm (a
// request to the running bus), timing (the part's time model) and log (one line per
// erase, write, read, plug, leave…), with log.times beside it: the same lines, each after
// the moment it was written and the moment the device was done with it, in microseconds
// of the system's monotonic clock ("START END line"; END is START for a mere event).
// A device to be swapped in waits in the subfolder swap/ until the bus takes it.
#pragma once

#include "faults.h"
#include "memory_region.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Emulator {

constexpr char default_serial[] = "3276365A3235";
// How long an erase or a write keeps the device busy unless the state folder says otherwise.
constexpr int busy_poll_timeout_default_ms = 1;

class StateFolder {
public:
    // An empty path keeps nothing: every read gives the defaults, writes are dropped.
    explicit StateFolder(QString path);

    QString path() const { return path_; }
    bool persistent() const { return !path_.isEmpty(); }
    // Creates the folder; a new folder holds an attached, factory-fresh device.
    bool ensure_created() const;

    // The region's contents, cut or padded with its fill byte to its size.
    QByteArray load_memory(MemoryRegion const& region) const;
    void store_memory(MemoryRegion const& region, QByteArray const& contents) const;
    void store_memory_range(MemoryRegion const& region, std::uint32_t offset, QByteArray const& bytes) const;

    QString serial() const;
    void set_serial(QString const& serial) const;
    bool attached() const;
    void set_attached(bool attached) const;
    Faults faults() const;
    void set_faults(Faults const& faults) const;
    // Delay after which a device that left or vanished is attached again; -1: never.
    int reattach_after_ms() const;
    void set_reattach_after_ms(int ms) const;
    // Flash contents the device has when it is attached again (empty: unchanged).
    QByteArray reattach_flash() const;
    void set_reattach_flash(QByteArray const& contents) const;
    // How long each erase and write keeps the device busy (the wait its status asks for).
    int busy_ms() const;
    void set_busy_ms(int ms) const;
    bool second_device() const;
    void set_second_device(bool present) const;
    // A download held by the hold-at-block fault may go on.
    bool released() const;
    void set_released(bool released) const;
    // A storm of hotplug events that the running bus is asked to send, "ACTION EVERY_MS
    // FOR_MS"; empty when none is asked for. The bus takes the request away.
    QString event_storm() const;
    void set_event_storm(QString const& request) const;

    // Another device to take this one's place: its serial and memories are set up in
    // staged_swap_path() and marked ready; the bus then unplugs this device, takes the
    // staged one's files over in one go and plugs it in.
    QString staged_swap_path() const;
    void mark_swap_ready() const;
    bool swap_ready() const;
    // Moves the staged serial and memories into this folder and removes the stage.
    void take_staged_swap() const;

    // The part's time model by name (see device_timing.h); empty: none.
    QString timing() const;
    void set_timing(QString const& name) const;

    // A log line; `busy_ms` is how long from now the device is busy with what it tells.
    void append_log(QString const& line, int busy_ms = 0) const;
    QStringList log() const;
    // The log's lines with their moments, "START_US END_US line".
    QStringList timed_log() const;
    void clear_log() const;
    // The log lines that start with `prefix`, in order.
    QStringList log_lines_starting(QString const& prefix) const;

private:
    QString file(QString const& name) const;
    QByteArray read(QString const& name) const;
    bool exists(QString const& name) const;
    void write(QString const& name, QByteArray const& bytes) const;
    void remove(QString const& name) const;

    QString path_;
};

} // namespace Emulator
