// The emulated STM32 DfuSe bootloader: answers control transfers as the real ROM does.
//
// The DFU state machine (idle, download sync/busy/idle, manifest, upload idle, error),
// the DfuSe commands (set address, sector erase by the flash layout, mass erase, read
// unprotect, which this device refuses), block reads and writes, and leave (the device
// then disconnects). Memories live in the state folder; faults are read from it: a
// write error, vanishing, a refused OTP read, a corrupted read path, slowness.
//
// Device time is spent as a real part spends it, never by blocking the caller: an erase
// or a write answers the status request with dnBUSY and a poll timeout covering the time
// it still needs, and is done once that time has passed on the clock; a read's data (and
// a slow part's late status answer) carry the moment they may leave the device.
#pragma once

#include "dfu_protocol.h"
#include "state_folder.h"
#include "usb_identity.h"

#include <QByteArray>

#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

namespace Emulator {

struct SetupPacket {
    std::uint8_t request_type = 0;
    std::uint8_t request = 0;
    std::uint16_t value = 0;
    std::uint16_t index = 0;
    std::uint16_t length = 0;
};

SetupPacket parse_setup_packet(QByteArray const& eight_bytes);

using DeviceClock = std::chrono::steady_clock;

struct ControlResult {
    enum Outcome { done, stalled, gone };
    Outcome outcome = done;
    // The data stage of a device-to-host request.
    QByteArray data;
    // The answer leaves the device no sooner than this; the default: at once.
    DeviceClock::time_point ready_at{};
};

// While a download is held, the device asks the host to ask again this often.
constexpr int hold_poll_timeout_ms = 50;

class DfuseDevice {
public:
    // `clock` tells the time the device's operations take; tests may hand in their own.
    DfuseDevice(UsbIdentity identity, StateFolder state,
                std::function<DeviceClock::time_point()> clock = DeviceClock::now);

    UsbIdentity const& identity() const { return identity_; }
    StateFolder const& state_folder() const { return state_; }

    // The device powers up in its bootloader: memories from the state folder, dfuIDLE.
    void power_on();
    // A program opened the device: memories are read again from the state folder,
    // which tests may change between two runs.
    void opened();
    // Pulled from the bus: every later request fails as on a vanished device.
    void power_off();
    // False once the device has left DFU mode or vanished, until the next power_on().
    bool present() const;
    // Counts the times the device was powered on (plugged in): an open file belongs to
    // the plugging it was opened on, and dies with it, as a USB device's file does.
    unsigned generation() const;
    // Called, with the device's lock held, when the device disconnects by itself.
    void set_disconnect_handler(std::function<void()> handler);

    bool set_alt_setting(int alt);
    void usb_reset();
    ControlResult control(SetupPacket const& setup, QByteArray const& out_data);

    DfuState dfu_state() const;
    DfuStatus dfu_status() const;

private:
    ControlResult standard_request(SetupPacket const& setup);
    ControlResult class_request(SetupPacket const& setup, QByteArray const& out_data);
    ControlResult download(SetupPacket const& setup, QByteArray const& data);
    ControlResult upload(SetupPacket const& setup);
    ControlResult get_status();
    ControlResult stall();
    ControlResult vanish(QString const& why);
    // The pending download erases or writes (rather than only setting the address pointer).
    bool pending_erases_or_writes() const;
    // How long the pending erase, write or command keeps the device busy.
    int pending_busy_ms(Faults const& faults) const;
    void run_pending_download(int busy_ms);
    // The pending block is the one the hold-at-block fault stops at, and it is not yet released.
    bool held();
    DfuStatus run_command(QByteArray const& command, int busy_ms);
    DfuStatus write_block(std::uint32_t address, QByteArray const& data, int busy_ms);
    DfuStatus erase_sector(std::uint32_t address, int busy_ms);
    void mass_erase(int busy_ms);
    void load_memories();
    MemoryRegion const& region() const;
    QByteArray& memory();
    void log(QString const& line, int busy_ms = 0) const;

    mutable std::mutex mutex_;
    std::function<DeviceClock::time_point()> clock_;
    UsbIdentity identity_;
    StateFolder state_;
    std::vector<QByteArray> memories_;
    std::function<void()> on_disconnect_;
    bool present_ = true;
    unsigned generation_ = 0;
    int alt_ = 0;
    DfuState dfu_state_ = dfu_idle;
    DfuStatus dfu_status_ = status_ok;
    std::uint32_t address_pointer_ = flash_base;
    // A download waits in dfuDNLOAD-SYNC until the next status request runs it.
    bool pending_is_command_ = false;
    std::uint16_t pending_block_ = 0;
    QByteArray pending_data_;
    DfuStatus pending_result_ = status_ok;
    // When the erase, write or command that runs now is done.
    DeviceClock::time_point busy_until_{};
    // A slow part answers no status request before that moment, rather than "busy".
    bool answers_late_ = false;
    bool leaving_ = false;
    bool hold_logged_ = false;
};

} // namespace Emulator
