// The DfuSe bootloader's behaviour, request by request.
#include "dfuse_device.h"

#include "device_timing.h"
#include "usb_descriptors.h"

#include <algorithm>

namespace Emulator {

namespace {

// Formats a value as "0x" and eight upper-case hex digits, zero-padded: 255 gives "0x000000FF".
// The prefix is added after toUpper(), so it stays lower-case.
QString hex32(std::uint32_t v)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')).toUpper();
}

// Reads four bytes from `at` as a little-endian value, taking the highest byte first and shifting
// left: bytes 00 40 00 08 give 0x08004000. The caller must supply at+4 bytes; callers in this file
// check for a 5-byte command and read from 1.
std::uint32_t le32(QByteArray const& bytes, int at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | std::uint8_t(bytes[at + i]);
    return v;
}

// What the bootloader answers to "get commands" (an upload of block 0).
const QByteArray supported_commands = QByteArray::fromHex("00214192");

} // namespace

// Shorter input yields an all-zero packet. The 16-bit fields are little-endian as on the wire:
// bytes 6 and 7 = 00 08 give length 0x0800 = 2048.
SetupPacket parse_setup_packet(QByteArray const& b)
{
    SetupPacket s;
    if (b.size() < 8)
        return s;
    auto u8 = [&](int i) { return std::uint8_t(b[i]); };
    s.request_type = u8(0);
    s.request = u8(1);
    s.value = std::uint16_t(u8(2) | (u8(3) << 8));
    s.index = std::uint16_t(u8(4) | (u8(5) << 8));
    s.length = std::uint16_t(u8(6) | (u8(7) << 8));
    return s;
}

// Memories are loaded at once, so memory() has a buffer for every alt setting even before
// power_on().
DfuseDevice::DfuseDevice(UsbIdentity identity, StateFolder state, std::function<DeviceClock::time_point()> clock)
    : clock_(std::move(clock)), identity_(std::move(identity)), state_(std::move(state))
{
    load_memories();
}

// One buffer per alt setting, in the order of identity_.alts, so alt_ indexes both vectors alike.
void DfuseDevice::load_memories()
{
    memories_.clear();
    for (AltSetting const& alt : identity_.alts)
        memories_.push_back(state_.load_memory(alt.region));
}

// A persistent state folder supplies the serial, replacing the identity's. Raising generation_
// ends files opened on the previous plugging. Everything else returns to a fresh bootloader:
// dfuIDLE, no busy time, no late answers, pointer at flash_base.
void DfuseDevice::power_on()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_.persistent())
        identity_.serial = state_.serial();
    load_memories();
    present_ = true;
    ++generation_;
    alt_ = 0;
    dfu_state_ = dfu_idle;
    dfu_status_ = status_ok;
    address_pointer_ = flash_base;
    leaving_ = false;
    busy_until_ = {};
    answers_late_ = false;
}

// Only presence changes; the DFU state stays as it was until the next power_on() resets it.
void DfuseDevice::power_off()
{
    std::lock_guard<std::mutex> lock(mutex_);
    present_ = false;
}

// Only a persistent folder is reread; otherwise the buffers already held are kept.
void DfuseDevice::opened()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_.persistent())
        load_memories();
}

bool DfuseDevice::present() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return present_;
}

unsigned DfuseDevice::generation() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return generation_;
}

void DfuseDevice::set_disconnect_handler(std::function<void()> handler)
{
    std::lock_guard<std::mutex> lock(mutex_);
    on_disconnect_ = std::move(handler);
}

DfuState DfuseDevice::dfu_state() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return dfu_state_;
}

DfuStatus DfuseDevice::dfu_status() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return dfu_status_;
}

// Out-of-range alts are refused, which keeps region() and memory() indexing within the vectors.
bool DfuseDevice::set_alt_setting(int alt)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!present_ || alt < 0 || alt >= int(identity_.alts.size()))
        return false;
    alt_ = alt;
    return true;
}

// Any state goes back to dfuIDLE except dfuERROR, which only CLRSTATUS leaves.
void DfuseDevice::usb_reset()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (present_ && dfu_state_ != dfu_error)
        dfu_state_ = dfu_idle;
}

// No bounds check: this relies on set_alt_setting() having kept alt_ in range.
MemoryRegion const& DfuseDevice::region() const
{
    return identity_.alts[size_t(alt_)].region;
}

QByteArray& DfuseDevice::memory()
{
    return memories_[size_t(alt_)];
}

void DfuseDevice::log(QString const& line, int busy_ms) const
{
    state_.append_log(line, busy_ms);
}

// Bits 5–6 of bmRequestType select standard (0x00) or class (0x20); class requests must also go to
// an interface (recipient 1). Anything else stalls here directly, without moving the DFU state to
// dfuERROR as stall() does.
ControlResult DfuseDevice::control(SetupPacket const& setup, QByteArray const& out_data)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!present_)
        return {ControlResult::gone, {}};
    const std::uint8_t type = setup.request_type & 0x60;
    if (type == 0x00)
        return standard_request(setup);
    if (type == 0x20 && (setup.request_type & 0x1F) == 0x01)
        return class_request(setup, out_data);
    return {ControlResult::stalled, {}};
}

ControlResult DfuseDevice::standard_request(SetupPacket const& setup)
{
    // Only device-to-host GET_DESCRIPTOR is served.
    if (setup.request_type != request_type_standard_in || setup.request != request_get_descriptor)
        return {ControlResult::stalled, {}};
    // The high byte of wValue is the descriptor type and the low byte its index: 0x0302 asks for
    // string 2. Only configuration 0 exists.
    const int type = setup.value >> 8;
    const int index = setup.value & 0xFF;
    QByteArray d;
    if (type == descriptor_type_device)
        d = device_descriptor(identity_);
    else if (type == descriptor_type_configuration && index == 0)
        d = configuration_descriptor(identity_);
    else if (type == descriptor_type_string)
        d = string_descriptor(identity_, index);
    // An unknown type or string index gives an empty descriptor, hence a stall.
    if (d.isEmpty())
        return {ControlResult::stalled, {}};
    // The descriptor is cut to wLength, so a host asking for 9 bytes of the configuration
    // descriptor gets only its header.
    return {ControlResult::done, d.left(setup.length)};
}

// A protocol error puts the device in dfuERROR with errSTALLEDPKT; the host must send CLRSTATUS
// before anything else succeeds.
ControlResult DfuseDevice::stall()
{
    dfu_state_ = dfu_error;
    dfu_status_ = err_stalledpkt;
    return {ControlResult::stalled, {}};
}

// Marking the folder detached keeps the bus's next sync from plugging the device back in. The
// handler runs under the device's mutex.
ControlResult DfuseDevice::vanish(QString const& why)
{
    present_ = false;
    state_.set_attached(false);
    log(QStringLiteral("vanish ") + why);
    if (on_disconnect_)
        on_disconnect_();
    return {ControlResult::gone, {}};
}

ControlResult DfuseDevice::class_request(SetupPacket const& setup, QByteArray const& out_data)
{
    switch (setup.request) {
    case dfu_dnload:
        return download(setup, out_data);
    case dfu_upload:
        return upload(setup);
    case dfu_getstatus:
        return get_status();
    case dfu_getstate:
        // GETSTATE returns one byte and changes nothing.
        return {ControlResult::done, QByteArray(1, char(dfu_state_)).left(setup.length)};
    case dfu_clrstatus:
        // CLRSTATUS outside dfuERROR is itself an error.
        if (dfu_state_ != dfu_error)
            return stall();
        dfu_state_ = dfu_idle;
        dfu_status_ = status_ok;
        return {ControlResult::done, {}};
    case dfu_abort:
        // From dnBUSY, manifest or error, ABORT stalls. Where it is accepted it also cancels a
        // pending leave.
        if (dfu_state_ == dfu_idle || dfu_state_ == dfu_dnload_sync || dfu_state_ == dfu_dnload_idle
            || dfu_state_ == dfu_manifest_sync || dfu_state_ == dfu_upload_idle) {
            dfu_state_ = dfu_idle;
            leaving_ = false;
            return {ControlResult::done, {}};
        }
        return stall();
    default: // DETACH has no meaning for a device already in DFU mode
        return stall();
    }
}

ControlResult DfuseDevice::download(SetupPacket const& setup, QByteArray const& data)
{
    // Downloads start only from dfuIDLE or after a completed block (dfuDNLOAD-IDLE).
    if (dfu_state_ != dfu_idle && dfu_state_ != dfu_dnload_idle)
        return stall();
    // A zero-length download is accepted only after at least one completed download, since it
    // needs dfuDNLOAD-IDLE.
    if (data.isEmpty()) {
        // The leave request: manifestation, then the device runs its firmware.
        if (dfu_state_ != dfu_dnload_idle)
            return stall();
        leaving_ = true;
        dfu_state_ = dfu_manifest_sync;
        return {ControlResult::done, {}};
    }
    // wValue 1 has no use in DfuSe. Blocks larger than the transfer size stall.
    if (setup.value == 1 || data.size() > identity_.transfer_size)
        return stall();
    if (setup.value >= dfuse_first_data_block) {
        // Data blocks count from dfuse_first_data_block. Block first+2 lands at the pointer plus 2
        // × transfer_size: 0x1000 past it with 2048-byte transfers.
        const std::uint32_t address =
            address_pointer_ + std::uint32_t(setup.value - dfuse_first_data_block) * identity_.transfer_size;
        const Faults faults = state_.faults();
        // The vanish fault is matched against a flash_base-based address, whatever the pointer. It
        // is cleared first, so it fires once.
        if (alt_ == flash_alt && faults.vanish_at_block >= 0
            && address == flash_base + std::uint32_t(faults.vanish_at_block) * identity_.transfer_size) {
            Faults cleared = faults;
            cleared.vanish_at_block = -1;
            state_.set_faults(cleared);
            return vanish(QStringLiteral("during download at ") + hex32(address));
        }
    }
    // Nothing runs yet. The block waits in dfuDNLOAD-SYNC, and the next GETSTATUS runs it. Block 0
    // is a command.
    pending_is_command_ = setup.value == 0;
    pending_block_ = setup.value;
    pending_data_ = data;
    dfu_state_ = dfu_dnload_sync;
    return {ControlResult::done, {}};
}

namespace {

// An unknown name leaves the default, unmodelled timing, because device_timing_by_name() then
// writes nothing.
DeviceTiming timing_of(StateFolder const& state)
{
    DeviceTiming timing;
    device_timing_by_name(state.timing(), &timing);
    return timing;
}

// answer[0] is the status and bytes 1–3 the timeout: 550 ms = 0x000226 gives 0x26, 0x02, 0x00.
void put_poll_timeout(QByteArray& answer, int ms)
{
    // bwPollTimeout, 24 bits little-endian: how long the host waits before asking again.
    answer[1] = char(ms & 0xFF);
    answer[2] = char((ms >> 8) & 0xFF);
    answer[3] = char((ms >> 16) & 0xFF);
}

} // namespace

// Data blocks always count. A command counts only when it is an erase, so set-address does not.
// pending_data_ is never empty, because download() stores no empty data.
bool DfuseDevice::pending_erases_or_writes() const
{
    return !pending_is_command_ || std::uint8_t(pending_data_[0]) == dfuse_erase;
}

// The first matching rule decides. The slow-write fault covers flash data blocks. Without a model,
// the folder's busy time applies even to set-address. With a model, for example, a 2048-byte block
// takes 8 ms on the bus plus 512 words × 16 us, rounded up to 9 ms: 17 ms in all.
int DfuseDevice::pending_busy_ms(Faults const& faults) const
{
    const bool erases = pending_is_command_ && std::uint8_t(pending_data_[0]) == dfuse_erase;
    // Erasing and writing take a slow part's time; commands that only set the address
    // pointer are quick on every part.
    const int slow_ms = pending_erases_or_writes() ? faults.slow_ms : 0;
    // A part slow to write takes its time over each flash block.
    if (!pending_is_command_ && alt_ == flash_alt && faults.slow_write_ms > 0)
        return std::max(slow_ms, faults.slow_write_ms);
    const DeviceTiming timing = timing_of(state_);
    if (!timing.modelled)
        return std::max(slow_ms, state_.busy_ms());
    int ms = timing.command_ms();
    std::uint32_t start = 0, length = 0;
    if (!pending_is_command_)
        ms = timing.program_ms(pending_data_.size());
    else if (erases && pending_data_.size() == 1)
        ms = timing.mass_erase_ms();
    else if (erases && pending_data_.size() == 5 && region().sector_of(le32(pending_data_, 1), &start, &length))
        ms = timing.erase_ms(length);
    return std::max(slow_ms, ms);
}

ControlResult DfuseDevice::get_status()
{
    // Six bytes: status, 3-byte poll timeout, state, string index.
    QByteArray answer(6, '\0');
    ControlResult result;
    if (dfu_state_ == dfu_dnload_sync) {
        // The erase, write or command starts now; the host is told how long it takes.
        const Faults faults = state_.faults();
        // The cap applies before both the reported timeout and busy_until_, so the two agree.
        const int busy_ms = std::min(pending_busy_ms(faults), max_poll_timeout_ms);
        answers_late_ = faults.slow_ms > 0 && pending_erases_or_writes();
        // Memory changes now; only the reported busy time is spread over the clock.
        run_pending_download(busy_ms);
        dfu_state_ = dfu_dnbusy;
        put_poll_timeout(answer, busy_ms);
        busy_until_ = clock_() + std::chrono::milliseconds(busy_ms);
    } else if (dfu_state_ == dfu_dnbusy) {
        // A held block stays in dnBUSY indefinitely, polled every 50 ms, whatever the clock says.
        if (held()) {
            put_poll_timeout(answer, hold_poll_timeout_ms);
            answer[4] = char(dfu_state_);
            return {ControlResult::done, answer};
        }
        const DeviceClock::time_point now = clock_();
        // Asked early, a normal part reports the time left, rounded up and at least 1 ms: 3.2 ms
        // left gives 4.
        if (now < busy_until_ && !answers_late_) {
            // Asked too soon: still busy, for the time the operation still needs.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(busy_until_ - now);
            put_poll_timeout(answer, std::max(1, int(left.count())));
            answer[4] = char(dfu_state_);
            return {ControlResult::done, answer};
        }
        // A slow part answers once it is done.
        if (answers_late_)
            result.ready_at = busy_until_;
        // The outcome recorded when the download ran is reported only now.
        if (pending_result_ == status_ok) {
            dfu_state_ = dfu_dnload_idle;
        } else {
            dfu_state_ = dfu_error;
            dfu_status_ = pending_result_;
        }
    } else if (dfu_state_ == dfu_manifest_sync) {
        const Faults faults = state_.faults();
        // Fires once, like the download vanish.
        if (faults.vanish_at_leave) {
            Faults cleared = faults;
            cleared.vanish_at_leave = false;
            state_.set_faults(cleared);
            return vanish(QStringLiteral("at leave"));
        }
        // The answer still goes out; then the device resets into its firmware.
        dfu_state_ = dfu_manifest;
        answer[0] = char(dfu_status_);
        answer[4] = char(dfu_state_);
        log(QStringLiteral("leave"));
        // After this reply every request returns "gone" until power_on().
        present_ = false;
        state_.set_attached(false);
        if (on_disconnect_)
            on_disconnect_();
        return {ControlResult::done, answer};
    }
    // Other states report status and state unchanged, with a zero poll timeout.
    answer[0] = char(dfu_status_);
    answer[4] = char(dfu_state_);
    result.data = answer;
    return result;
}

bool DfuseDevice::held()
{
    // Only flash data blocks can be held.
    if (pending_is_command_ || alt_ != flash_alt)
        return false;
    Faults faults = state_.faults();
    if (faults.hold_at_block < 0)
        return false;
    const std::uint32_t address =
        address_pointer_ + std::uint32_t(pending_block_ - dfuse_first_data_block) * identity_.transfer_size;
    if (address != flash_base + std::uint32_t(faults.hold_at_block) * identity_.transfer_size)
        return false;
    // The first held poll logs once; hold_logged_ keeps later polls quiet.
    if (!state_.released()) {
        if (!hold_logged_)
            log(QStringLiteral("hold at ") + hex32(address));
        hold_logged_ = true;
        return true;
    }
    // Release clears both the fault and the flag, so this block completes on this same poll and no
    // later block is held.
    faults.hold_at_block = -1;
    state_.set_faults(faults);
    state_.set_released(false);
    hold_logged_ = false;
    log(QStringLiteral("released at ") + hex32(address));
    return false;
}

void DfuseDevice::run_pending_download(int busy_ms)
{
    if (pending_is_command_) {
        pending_result_ = run_command(pending_data_, busy_ms);
        return;
    }
    const std::uint32_t address =
        address_pointer_ + std::uint32_t(pending_block_ - dfuse_first_data_block) * identity_.transfer_size;
    pending_result_ = write_block(address, pending_data_, busy_ms);
}

// Commands are one code byte, optionally followed by a little-endian 32-bit address.
DfuStatus DfuseDevice::run_command(QByteArray const& command, int busy_ms)
{
    const std::uint8_t code = std::uint8_t(command[0]);
    if (code == dfuse_set_address && command.size() == 5) {
        const std::uint32_t address = le32(command, 1);
        // The pointer must fall in the current alt's region, or it stays unchanged and errTARGET
        // is reported.
        if (!region().contains(address))
            return err_target;
        address_pointer_ = address;
        return status_ok;
    }
    if (code == dfuse_erase && command.size() == 5)
        return erase_sector(le32(command, 1), busy_ms);
    if (code == dfuse_erase && command.size() == 1) {
        mass_erase(busy_ms);
        return status_ok;
    }
    if (code == dfuse_read_unprotect && command.size() == 1) {
        log(QStringLiteral("read-unprotect refused"));
        return err_target;
    }
    // Other lengths and unknown codes also give errTARGET.
    return err_target;
}

DfuStatus DfuseDevice::erase_sector(std::uint32_t address, int busy_ms)
{
    std::uint32_t start = 0, length = 0;
    // The whole sector containing the address is erased, not from the address on. An address in
    // the 16 KiB sector at base+0x4000 clears base+0x4000 through base+0x7FFF.
    if (!region().erasable || !region().sector_of(address, &start, &length))
        return err_target;
    const std::uint32_t offset = start - region().base;
    memory().replace(int(offset), int(length), QByteArray(int(length), char(region().fill)));
    // Memory and the state folder get the same range, so a later opened() rereads it unchanged.
    state_.store_memory_range(region(), offset, memory().mid(int(offset), int(length)));
    log(QStringLiteral("erase %1 %2").arg(hex32(start)).arg(length), busy_ms);
    return status_ok;
}

void DfuseDevice::mass_erase(int busy_ms)
{
    // Always the flash alt, whichever alt is selected.
    const int flash = flash_alt;
    MemoryRegion const& r = identity_.alts[size_t(flash)].region;
    memories_[size_t(flash)] = QByteArray(int(r.size()), char(r.fill));
    state_.store_memory(r, memories_[size_t(flash)]);
    log(QStringLiteral("mass-erase"), busy_ms);
}

DfuStatus DfuseDevice::write_block(std::uint32_t address, QByteArray const& data, int busy_ms)
{
    // The whole block must fit in a writable region, or errADDRESS is reported before any byte
    // changes.
    if (!region().writable || !region().contains(address, std::uint64_t(data.size())))
        return err_address;
    const Faults faults = state_.faults();
    // This fault is not cleared, so every attempt at that block fails, and memory stays untouched.
    if (alt_ == flash_alt && faults.write_error_block >= 0
        && address == flash_base + std::uint32_t(faults.write_error_block) * identity_.transfer_size) {
        log(QStringLiteral("write-error %1 %2").arg(hex32(address)).arg(data.size()), busy_ms);
        return err_write;
    }
    const int offset = int(address - region().base);
    QByteArray& mem = memory();
    bool programmed_as_asked = true;
    for (int i = 0; i < data.size(); ++i) {
        const char wanted = data[i];
        // Clearing-bits memory ANDs: writing 0xF0 over 0x0F stores 0x00, which differs from 0xF0,
        // so errPROG is reported with the ANDed bytes kept.
        const char result = region().programs_by_clearing_bits ? char(mem[offset + i] & wanted) : wanted;
        mem[offset + i] = result;
        programmed_as_asked = programmed_as_asked && result == wanted;
    }
    state_.store_memory_range(region(), std::uint32_t(offset), mem.mid(offset, data.size()));
    log(QStringLiteral("write %1 %2").arg(hex32(address)).arg(data.size()), busy_ms);
    return programmed_as_asked ? status_ok : err_prog;
}

ControlResult DfuseDevice::upload(SetupPacket const& setup)
{
    // Uploads start only from dfuIDLE or a previous upload.
    if (dfu_state_ != dfu_idle && dfu_state_ != dfu_upload_idle)
        return stall();
    // Block 0 returns the command list and enters dfuUPLOAD-IDLE.
    if (setup.value == 0) {
        dfu_state_ = dfu_upload_idle;
        return {ControlResult::done, supported_commands.left(setup.length)};
    }
    if (setup.value == 1)
        return stall();
    // The address is computed in 64 bits, so a large block number cannot wrap back into the
    // region. Only the start address is checked.
    const std::uint64_t address =
        address_pointer_ + std::uint64_t(setup.value - dfuse_first_data_block) * identity_.transfer_size;
    if (!region().contains(address))
        return stall();
    const Faults faults = state_.faults();
    // Not cleared: every OTP upload stalls while the fault is set.
    if (alt_ == otp_alt && faults.otp_read_error) {
        log(QStringLiteral("read-error %1").arg(hex32(std::uint32_t(address))));
        return stall();
    }
    const int offset = int(address - region().base);
    // mid() clips at the end of memory. A block starting 100 bytes before the end returns 100
    // bytes, which is short, so the upload returns to dfuIDLE.
    QByteArray data = memory().mid(offset, setup.length);
    // The block leaves the device once it is read and on the bus (or as late as a slow part's).
    const DeviceTiming timing = timing_of(state_);
    // Without a model or slowness this is 0, so ready_at is simply now.
    const int read_ms = std::max(faults.slow_ms, timing.modelled ? timing.read_ms(data.size()) : 0);
    log(QStringLiteral("read %1 %2").arg(hex32(std::uint32_t(address))).arg(data.size()), read_ms);
    // The read path, not the memory, flips the byte: flash keeps what was written.
    const int corrupt = faults.corrupt_read_at - offset;
    if (alt_ == flash_alt && faults.corrupt_read_at >= 0 && corrupt >= 0 && corrupt < data.size()) {
        data[corrupt] = char(~data[corrupt]);
        log(QStringLiteral("read-corrupted %1").arg(hex32(flash_base + std::uint32_t(faults.corrupt_read_at))));
    }
    // A short block ends the upload.
    dfu_state_ = data.size() < setup.length ? dfu_idle : dfu_upload_idle;
    ControlResult result{ControlResult::done, data};
    // ready_at is always set, to the current time when there is no delay.
    result.ready_at = clock_() + std::chrono::milliseconds(read_ms);
    return result;
}

} // namespace Emulator
