// The emulated bootloader's model on its own: descriptors, DFU state machine, DfuSe
// commands, memories in the state folder, faults.
#include "dfuse_device.h"
#include "scenario_setup.h"
#include "usb_descriptors.h"

#include "device/otp_info.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Emulator;

namespace {

// Encodes a 32-bit value as four bytes, least significant first. For example, 0x08004000 becomes
// 00 40 00 08, which is the address order DfuSe commands carry after their opcode.
QByteArray le32(std::uint32_t v)
{
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
    return b;
}

// Issues a class OUT request whose wLength equals the payload size; for DNLOAD the wValue is the
// block number. The device's ControlResult comes back unchanged, so callers can check stalls and a
// vanished device.
ControlResult send(DfuseDevice& dev, std::uint8_t request, std::uint16_t value, QByteArray const& data)
{
    SetupPacket s;
    s.request_type = request_type_class_out;
    s.request = request;
    s.value = value;
    s.length = std::uint16_t(data.size());
    return dev.control(s, data);
}

// Issues a class IN request with no host payload. Here length is the most the host accepts, so a
// reply may come back shorter.
ControlResult receive(DfuseDevice& dev, std::uint8_t request, std::uint16_t value, std::uint16_t length)
{
    SetupPacket s;
    s.request_type = request_type_class_in;
    s.request = request;
    s.value = value;
    s.length = length;
    return dev.control(s, {});
}

// Both fields start at -1, so a failed or malformed status reply never compares equal to a real
// status or state code.
struct Status {
    int status = -1;
    int state = -1;
};

// The GETSTATUS reply is six bytes: byte 0 is the status and byte 4 the state, while bytes 1 to 3
// hold the poll timeout that other tests read. Any outcome other than done, or any other size,
// yields {-1, -1}.
Status get_status(DfuseDevice& dev)
{
    const ControlResult r = receive(dev, dfu_getstatus, 0, 6);
    if (r.outcome != ControlResult::done || r.data.size() != 6)
        return {};
    return {std::uint8_t(r.data[0]), std::uint8_t(r.data[4])};
}

// A download followed by the two status requests dfu-util makes: busy, then the outcome.
Status download_and_settle(DfuseDevice& dev, std::uint16_t block, QByteArray const& data)
{
    // A download that stalls or finds the device gone gives the -1 status, so the caller's state
    // check fails.
    if (send(dev, dfu_dnload, block, data).outcome != ControlResult::done)
        return {};
    // Only a busy answer needs the second request. An immediate error or idle state is returned as
    // it stands.
    const Status busy = get_status(dev);
    if (busy.state != dfu_dnbusy)
        return busy;
    return get_status(dev);
}

// DfuSe commands travel in block 0, so each one goes through the same download-then-status
// sequence as data.
Status command(DfuseDevice& dev, QByteArray const& bytes)
{
    return download_and_settle(dev, 0, bytes);
}

// Five bytes: the opcode, then the address as le32 produces it.
QByteArray set_address(std::uint32_t a)
{
    return QByteArray(1, char(dfuse_set_address)) + le32(a);
}

// The address selects one sector to erase; a bare one-byte erase with no address (see the
// mass-erase test) clears all of flash.
QByteArray erase(std::uint32_t a)
{
    return QByteArray(1, char(dfuse_erase)) + le32(a);
}

// Skips the two header bytes, then joins each byte pair as a little-endian UTF-16 unit. A trailing
// odd byte is dropped, and a descriptor of two bytes or fewer yields an empty string.
QString utf16_string(QByteArray const& descriptor)
{
    QString s;
    for (int i = 2; i + 1 < descriptor.size(); i += 2)
        s.append(QChar(std::uint8_t(descriptor[i]) | (std::uint8_t(descriptor[i + 1]) << 8)));
    return s;
}

} // namespace

// Each test starts with fresh_device, which gives it a new state folder and a new device object;
// the bus test instead works on its own folder.
class TestDfuseDevice : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Changes on every fresh_device call, so tests never see one another's memories, logs or
    // faults.
    QString state_path_;
    std::unique_ptr<DfuseDevice> dev_;
    // The device's clock. By default it moves on an hour at every look, so that every
    // request comes after the device is done, as from a host that waits as it is asked;
    // the tests of device time hold it still (no step) and move it themselves.
    DeviceClock::time_point clock_now_{};
    // Added to clock_now_ on each read of the device clock; zero freezes time until a test moves
    // clock_now_ itself.
    DeviceClock::duration clock_step_{};

    // Builds a new StateFolder view on the current path each time, so reads see what the device
    // has written since.
    StateFolder state() const { return StateFolder(state_path_); }

    // The static counter names folders state1, state2 and so on within the one temporary
    // directory. The setup always begins with --reset, and it runs before the device is built, so
    // the device sees the scenario from its first request.
    void fresh_device(QStringList const& setup = {})
    {
        static int n = 0;
        state_path_ = dir_.filePath(QStringLiteral("state%1").arg(++n));
        QString error;
        QVERIFY2(apply_scenario_setup(state(), QStringList{QStringLiteral("--reset")} + setup, &error),
                 qPrintable(error));
        // The step is reset on each call, so a test that wants a frozen clock must zero it after
        // fresh_device returns.
        clock_step_ = std::chrono::hours(1);
        // The device takes its serial from the state folder after setup has run. The clock lambda
        // captures this, so it reads and moves the fixture's clock_now_.
        dev_ = std::make_unique<DfuseDevice>(stm32_dfuse_bootloader(state().serial()), state(), [this]() {
            clock_now_ += clock_step_;
            return clock_now_;
        });
        // The device answers only after power_on; the leave test shows that power_on also brings
        // it back after a disconnect.
        dev_->power_on();
    }

private slots:
    // Checks the identity a host enumerates. The configuration is one 9-byte header, four 9-byte
    // interfaces and one 9-byte functional descriptor, 54 bytes in all.
    void descriptors_are_those_of_the_rom_bootloader()
    {
        const UsbIdentity id = stm32_dfuse_bootloader(QStringLiteral("3276365A3235"));
        const QByteArray dev = device_descriptor(id);
        QCOMPARE(dev.toHex(), QByteArray("1201000100000040830411df0022010203" "01"));
        const QByteArray config = configuration_descriptor(id);
        QCOMPARE(config.size(), 9 + 4 * 9 + 9);
        // Bytes 2 and 3 hold the little-endian total length, which must match the 54 bytes
        // actually built.
        QCOMPARE(int(std::uint8_t(config[2]) | (std::uint8_t(config[3]) << 8)), config.size());
        // Each alternate setting gets one interface descriptor on interface 0. Only the alternate
        // number and the last byte, its string index rising by one per alternate, differ between
        // the four.
        for (int alt = 0; alt < 4; ++alt) {
            const QByteArray intf = config.mid(9 + 9 * alt, 9);
            const char expected[] = {9, 4, 0, char(alt), 0, char(0xFE), 1, 2, char(4 + alt)};
            QCOMPARE(intf, QByteArray(expected, 9));
        }
        QCOMPARE(config.right(9).toHex(), QByteArray("09210bff0000081a01"));
        QCOMPARE(utf16_string(string_descriptor(id, string_index_product)), QStringLiteral("STM32  BOOTLOADER"));
        QCOMPARE(utf16_string(string_descriptor(id, string_index_serial)), QStringLiteral("3276365A3235"));
        QCOMPARE(utf16_string(string_descriptor(id, string_index_first_alt + 2)),
                 QStringLiteral("@OTP Memory /0x1FFF7800/01*512 e,01*016 e"));
        // Only four alternates exist, so the string index one past the last of them yields no
        // descriptor.
        QVERIFY(string_descriptor(id, string_index_first_alt + 4).isEmpty());
    }

    // Any address inside a sector erases that whole sector, and the log names the sector's start
    // and size. For example, 0x0800FFFF lies in the fourth 16K sector, which starts at 0x08000000
    // + 3 * 0x4000 = 0x0800C000. Addresses outside flash log nothing and fail with err_target.
    void sector_erase_follows_the_flash_layout_data()
    {
        QTest::addColumn<quint32>("address");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<int>("status");
        QTest::newRow("first 16K sector") << quint32(0x08000000) << "erase 0x08000000 16384" << int(status_ok);
        QTest::newRow("inside the fourth 16K") << quint32(0x0800FFFF) << "erase 0x0800C000 16384" << int(status_ok);
        // 0x08012345 falls after the four 16K sectors (up to 0x0800FFFF), inside the single 64K
        // sector at 0x08010000.
        QTest::newRow("the 64K sector") << quint32(0x08012345) << "erase 0x08010000 65536" << int(status_ok);
        QTest::newRow("first 128K") << quint32(0x08020000) << "erase 0x08020000 131072" << int(status_ok);
        QTest::newRow("last 128K") << quint32(0x080FFFFF) << "erase 0x080E0000 131072" << int(status_ok);
        // With a 1048576-byte flash, the last byte is 0x080FFFFF, so 0x08100000 is just past the
        // end.
        QTest::newRow("past the end") << quint32(0x08100000) << QString() << int(err_target);
        QTest::newRow("below flash") << quint32(0x07FFFFFF) << QString() << int(err_target);
    }
    // The flash is first loaded with a product image, so the erased range can be told apart from
    // its untouched neighbours.
    void sector_erase_follows_the_flash_layout()
    {
        QFETCH(quint32, address);
        QFETCH(QString, logged);
        QFETCH(int, status);
        fresh_device({QStringLiteral("--flash-product"), QStringLiteral("HALK"), QStringLiteral("--flash-revision"),
                      QStringLiteral("1.0"), QStringLiteral("--flash-size"), QStringLiteral("1048576")});
        const Status s = command(*dev_, erase(address));
        QCOMPARE(s.status, status);
        // A successful erase settles in dfuDNLOAD-IDLE, while a refused one leaves the device in
        // dfuERROR.
        QCOMPARE(s.state, int(status == status_ok ? dfu_dnload_idle : dfu_error));
        // Rejected addresses log nothing, so there is no range to check.
        if (logged.isEmpty())
            return;
        QCOMPARE(state().log().last(), logged);
        const QStringList parts = logged.split(' ');
        // Turns the logged sector into a file range. For example, "erase 0x0800C000 16384" gives
        // offset 0xC000 = 49152 and length 16384.
        const int offset = int(parts[1].toUInt(nullptr, 16) - flash_base);
        const int length = parts[2].toInt();
        const QByteArray flash = state().load_memory(stm32_dfuse_bootloader({}).alts[0].region);
        QCOMPARE(flash.mid(offset, length), QByteArray(length, char(0xFF)));
        // The 16 bytes after and before the range must not be all 0xFF, which shows the erase did
        // not spill into the next sector. The end of flash and offset 0 are exempt because nothing
        // lies beyond them.
        QVERIFY(flash.mid(offset + length, 16) != QByteArray(16, char(0xFF)) || offset + length == flash.size());
        QVERIFY(offset == 0 || flash.mid(offset - 16, 16) != QByteArray(16, char(0xFF)));
    }

    // The flash image comes from /dev/null, an empty file, and the first write here succeeds on
    // it.
    void write_lands_in_the_state_folder_and_needs_erased_flash()
    {
        fresh_device({QStringLiteral("--flash-file"), QStringLiteral("/dev/null")});
        // Eight bytes repeated 256 times make 2048 bytes, one transfer.
        const QByteArray block = QByteArray::fromHex("0102030405060708").repeated(256);
        QCOMPARE(command(*dev_, set_address(0x08004000)).state, int(dfu_dnload_idle));
        // Block 3 lies one transfer size past the address pointer.
        const Status written = download_and_settle(*dev_, 3, block);
        QCOMPARE(written.status, int(status_ok));
        QCOMPARE(written.state, int(dfu_dnload_idle));
        const MemoryRegion flash = stm32_dfuse_bootloader({}).alts[0].region;
        // The flash offset comes from the pointer plus a block shift: 0x08004000 sits at offset
        // 0x4000, and block 3 adds (3 - 2) * 2048, which gives 0x4800. So data block n lands at
        // pointer + (n - 2) * 2048, and blocks 0 and 1 carry no data.
        QCOMPARE(state().load_memory(flash).mid(0x4800, 2048), block);
        QCOMPARE(state().log().last(), QStringLiteral("write 0x08004800 2048"));

        // Programming cannot set bits that are already cleared.
        const Status again = download_and_settle(*dev_, 3, QByteArray(2048, char(0xFF)));
        QCOMPARE(again.status, int(err_prog));
        QCOMPARE(again.state, int(dfu_error));
        QCOMPARE(state().load_memory(flash).mid(0x4800, 2048), block);
    }

    void upload_reads_by_block_and_a_short_block_ends_it()
    {
        fresh_device({QStringLiteral("--otp-product"), QStringLiteral("HALK")});
        // Switches to the OTP alternate, so the address and the uploads below refer to the OTP
        // region.
        QCOMPARE(dev_->set_alt_setting(otp_alt), true);
        QCOMPARE(command(*dev_, set_address(otp_base)).state, int(dfu_dnload_idle));
        // ABORT returns the device from dfuDNLOAD-IDLE to idle; an upload from dfuDNLOAD-IDLE
        // stalls, as the next test shows.
        QCOMPARE(send(*dev_, dfu_abort, 0, {}).outcome, ControlResult::done);
        // Block 0 of an upload returns the list of commands the device accepts, not memory.
        const ControlResult commands = receive(*dev_, dfu_upload, 0, 64);
        QCOMPARE(commands.data.toHex(), QByteArray("00214192"));
        // Block 2 reads from the address pointer. A full 512-byte answer keeps the upload going in
        // dfuUPLOAD-IDLE.
        const ControlResult first = receive(*dev_, dfu_upload, 2, 512);
        QCOMPARE(first.data.size(), 512);
        QCOMPARE(first.data.left(8).toHex(), QByteArray("114723018cffffff"));
        QCOMPARE(int(dev_->dfu_state()), int(dfu_upload_idle));
        // The OTP area holds 528 bytes: a request of 2048 gets them all and ends the upload.
        const ControlResult whole = receive(*dev_, dfu_upload, 2, 2048);
        QCOMPARE(whole.data.size(), 528);
        QCOMPARE(int(dev_->dfu_state()), int(dfu_idle));
        // The log records the start address and the bytes actually returned, not the requested
        // length.
        QCOMPARE(state().log().last(), QStringLiteral("read 0x1FFF7800 528"));
        // Past the area the request stalls.
        QCOMPARE(receive(*dev_, dfu_upload, 3, 2048).outcome, ControlResult::stalled);
    }

    // An upload stalls in dfuDNLOAD-IDLE, and the stall itself moves the device to dfuERROR with
    // errSTALLEDPKT. GETSTATUS is allowed there and leaves the error in place, so two calls in a
    // row both see it.
    void requests_out_of_state_stall_into_dfu_error()
    {
        fresh_device();
        QCOMPARE(command(*dev_, set_address(flash_base)).state, int(dfu_dnload_idle));
        QCOMPARE(receive(*dev_, dfu_upload, 2, 2048).outcome, ControlResult::stalled);
        QCOMPARE(get_status(*dev_).state, int(dfu_error));
        QCOMPARE(get_status(*dev_).status, int(err_stalledpkt));
        // Only CLRSTATUS leaves dfuERROR.
        QCOMPARE(send(*dev_, dfu_abort, 0, {}).outcome, ControlResult::stalled);
        // CLRSTATUS returns the device to idle with an OK status; the rest of this test depends on
        // that.
        QCOMPARE(send(*dev_, dfu_clrstatus, 0, {}).outcome, ControlResult::done);
        QCOMPARE(get_status(*dev_).state, int(dfu_idle));
        QCOMPARE(get_status(*dev_).status, int(status_ok));
        // A leave request needs an address first.
        QCOMPARE(send(*dev_, dfu_dnload, 0, {}).outcome, ControlResult::stalled);
    }

    void mass_erase_and_refused_read_unprotect()
    {
        fresh_device({QStringLiteral("--flash-product"), QStringLiteral("HALK"), QStringLiteral("--flash-revision"),
                      QStringLiteral("1.0")});
        // A one-byte erase with no address wipes all of flash to 0xFF, and the log names it
        // mass-erase.
        QCOMPARE(command(*dev_, QByteArray(1, char(dfuse_erase))).status, int(status_ok));
        const MemoryRegion flash = stm32_dfuse_bootloader({}).alts[0].region;
        QCOMPARE(state().load_memory(flash), QByteArray(int(flash.size()), char(0xFF)));
        QCOMPARE(state().log().last(), QStringLiteral("mass-erase"));

        // Read-unprotect is refused with err_target and leaves the device in dfuERROR. The refusal
        // is still logged.
        const Status refused = command(*dev_, QByteArray(1, char(dfuse_read_unprotect)));
        QCOMPARE(refused.state, int(dfu_error));
        QCOMPARE(refused.status, int(err_target));
        QCOMPARE(state().log().last(), QStringLiteral("read-unprotect refused"));
    }

    // A zero-length DNLOAD after setting the address pointer is a leave request. Its status
    // answers dfuMANIFEST, and by the time that status returns the device has called the
    // disconnect handler once, is not present, and its state folder is detached.
    void leave_answers_manifest_then_disconnects()
    {
        fresh_device();
        int disconnects = 0;
        dev_->set_disconnect_handler([&]() { ++disconnects; });
        QCOMPARE(command(*dev_, set_address(flash_base)).state, int(dfu_dnload_idle));
        QCOMPARE(send(*dev_, dfu_dnload, 0, {}).outcome, ControlResult::done);
        QCOMPARE(get_status(*dev_).state, int(dfu_manifest));
        QCOMPARE(disconnects, 1);
        QVERIFY(!dev_->present());
        QVERIFY(!state().attached());
        QCOMPARE(state().log().last(), QStringLiteral("leave"));
        // While detached, every request reports gone rather than stalling.
        QCOMPARE(receive(*dev_, dfu_getstatus, 0, 6).outcome, ControlResult::gone);
        dev_->power_on();
        QCOMPARE(get_status(*dev_).state, int(dfu_idle));
    }

    // Each fault is set up through --fault. The tests point the address at flash_base + block *
    // 2048 and write block 2, so block counts 2048-byte blocks from the start of flash. A vanish
    // fault is consumed when it fires; the others remain armed.
    void faults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("block");          // written block, from the start of flash
        QTest::addColumn<int>("outcome");        // of the download request itself
        QTest::addColumn<int>("state_after");    // after the status requests; -1: device gone
        QTest::addColumn<bool>("fault_remains");
        QTest::newRow("write error at its block") << "write-error-block=2" << 2 << int(ControlResult::done)
                                                  << int(dfu_error) << true;
        QTest::newRow("write error elsewhere") << "write-error-block=2" << 1 << int(ControlResult::done)
                                               << int(dfu_dnload_idle) << true;
        QTest::newRow("vanish at its block") << "vanish-at-block=4" << 4 << int(ControlResult::gone) << -1 << false;
        QTest::newRow("vanish before its block") << "vanish-at-block=4" << 3 << int(ControlResult::done)
                                                 << int(dfu_dnload_idle) << true;
        // Held: busy for as long as nobody releases it (see held_download_goes_on_once_released).
        QTest::newRow("hold at its block") << "hold-at-block=2" << 2 << int(ControlResult::done) << int(dfu_dnbusy)
                                           << true;
        QTest::newRow("hold elsewhere") << "hold-at-block=2" << 1 << int(ControlResult::done)
                                        << int(dfu_dnload_idle) << true;
    }

    // The status after a write asks the host to wait as long as the device is set to be busy.
    void busy_time_is_the_poll_timeout_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<int>("poll_timeout_ms");
        // Without a busy setting the poll timeout is 1 ms.
        QTest::newRow("default") << QStringList() << 1;
        // 70000 fits in the three-byte poll timeout, whose largest value is 16777215.
        QTest::newRow("slow device") << QStringList{"--busy-ms", "70000"} << 70000;
        // A flash block of a slow part takes its own time, whatever the busy time says.
        QTest::newRow("slow part") << QStringList{"--busy-ms", "5", "--fault", "slow-write-ms=250"} << 250;
    }
    void busy_time_is_the_poll_timeout()
    {
        QFETCH(QStringList, setup);
        QFETCH(int, poll_timeout_ms);
        fresh_device(setup);
        QCOMPARE(command(*dev_, set_address(flash_base)).state, int(dfu_dnload_idle));
        QCOMPARE(send(*dev_, dfu_dnload, 2, QByteArray(2048, 'x')).outcome, ControlResult::done);
        const QByteArray status = receive(*dev_, dfu_getstatus, 0, 6).data;
        QCOMPARE(status.size(), 6);
        // The poll timeout is three little-endian bytes. For example, 70000 = 0x011170 arrives as
        // 70 11 01.
        QCOMPARE(int(std::uint8_t(status[1]) | (std::uint8_t(status[2]) << 8) | (std::uint8_t(status[3]) << 16)),
                 poll_timeout_ms);
    }

    // The hold fault is at block 3, and flash_base + 3 * 2048 is 0x08001800. Advancing the clock
    // an hour per look does not end the hold; only the released flag in the state folder does.
    void held_download_goes_on_once_released()
    {
        fresh_device({QStringLiteral("--fault"), QStringLiteral("hold-at-block=3")});
        QCOMPARE(command(*dev_, set_address(flash_base + 3 * 2048)).state, int(dfu_dnload_idle));
        QCOMPARE(send(*dev_, dfu_dnload, 2, QByteArray(2048, 'x')).outcome, ControlResult::done);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(get_status(*dev_).state, int(dfu_dnbusy));
        QCOMPARE(state().log_lines_starting(QStringLiteral("hold at 0x08001800")).size(), 1);
        // Releasing through the state folder lets the next status finish the write. That clears
        // the hold fault and the released flag, and logs the release once.
        state().set_released(true);
        QCOMPARE(get_status(*dev_).state, int(dfu_dnload_idle));
        QVERIFY(state().faults() == Faults());
        QVERIFY(!state().released());
        QCOMPARE(state().log_lines_starting(QStringLiteral("released at 0x08001800")).size(), 1);
    }
    void faults()
    {
        QFETCH(QString, fault);
        QFETCH(int, block);
        QFETCH(int, outcome);
        QFETCH(int, state_after);
        QFETCH(bool, fault_remains);
        fresh_device({QStringLiteral("--fault"), fault});
        // Points the address at the block under test, so writing block 2 below lands exactly
        // there.
        QCOMPARE(command(*dev_, set_address(flash_base + std::uint32_t(block) * 2048)).state, int(dfu_dnload_idle));
        QCOMPARE(int(send(*dev_, dfu_dnload, 2, QByteArray(2048, 'x')).outcome), outcome);
        // A negative state_after means the device vanished during the download. Only its absence
        // from the bus and the detached state folder can be checked.
        if (state_after < 0) {
            QVERIFY(!dev_->present());
            QVERIFY(!state().attached());
        } else {
            // The first status is the busy answer; the second carries the outcome.
            get_status(*dev_);
            const Status s = get_status(*dev_);
            QCOMPARE(s.state, state_after);
            if (state_after == dfu_error)
                QCOMPARE(s.status, int(err_write));
        }
        // True when any fault is still armed after the write.
        QCOMPARE(!(state().faults() == Faults()), fault_remains);
    }

    // The leave request itself succeeds, but its status request finds the device gone. The fault
    // is then cleared, so it acts only once.
    void vanish_at_leave_fails_the_last_status_once()
    {
        fresh_device({QStringLiteral("--fault"), QStringLiteral("vanish-at-leave")});
        QCOMPARE(command(*dev_, set_address(flash_base)).state, int(dfu_dnload_idle));
        QCOMPARE(send(*dev_, dfu_dnload, 0, {}).outcome, ControlResult::done);
        QCOMPARE(receive(*dev_, dfu_getstatus, 0, 6).outcome, ControlResult::gone);
        QVERIFY(!state().attached());
        QVERIFY(state().faults() == Faults());
    }

    void otp_read_error_stalls_only_the_otp()
    {
        fresh_device({QStringLiteral("--fault"), QStringLiteral("otp-read-error")});
        // Flash, the default alternate, still answers a 2048-byte upload from the power-on state.
        QCOMPARE(receive(*dev_, dfu_upload, 2, 2048).data.size(), 2048); // flash still reads
        // ABORT ends the flash upload so that the alternate can change and a download is allowed;
        // its outcome is not checked.
        send(*dev_, dfu_abort, 0, {});
        QVERIFY(dev_->set_alt_setting(otp_alt));
        QCOMPARE(command(*dev_, set_address(otp_base)).state, int(dfu_dnload_idle));
        send(*dev_, dfu_abort, 0, {});
        // The OTP upload stalls instead of returning data.
        QCOMPARE(receive(*dev_, dfu_upload, 2, 512).outcome, ControlResult::stalled);
    }

    // The read path inverts one byte; flash keeps what was written, and the log says so.
    void corrupted_read_leaves_flash_intact()
    {
        // corrupt-read-at is an offset from the start of flash: 0x801 = 2049, which is byte 1 of
        // the second 2048-byte block, read as block 3.
        fresh_device({QStringLiteral("--flash-product"), QStringLiteral("HALK"), QStringLiteral("--flash-revision"),
                      QStringLiteral("3.1.0"), QStringLiteral("--fault"), QStringLiteral("corrupt-read-at=0x801")});
        const QByteArray stored = state().load_memory(stm32_dfuse_bootloader({}).alts[flash_alt].region);
        const QByteArray first = receive(*dev_, dfu_upload, 2, 2048).data;
        QCOMPARE(first, stored.left(2048)); // the block before the offset reads true
        const QByteArray second = receive(*dev_, dfu_upload, 3, 2048).data;
        QCOMPARE(second.size(), 2048);
        // Only that one byte comes back inverted.
        QCOMPARE(char(~second[1]), stored[0x801]);
        // Every other byte of the block matches the stored flash.
        QCOMPARE(second.left(1) + second.mid(2), stored.mid(2048, 1) + stored.mid(2050, 2046));
        // The file itself is untouched, so only the read path is faulty.
        QCOMPARE(state().load_memory(stm32_dfuse_bootloader({}).alts[flash_alt].region), stored);
        // The log gives the absolute address, flash_base + 0x801.
        QCOMPARE(state().log().last(), QStringLiteral("read-corrupted 0x08000801"));
    }

    // A slow part asks the host to wait as long as its erase or write takes; setting the
    // address pointer stays quick.
    void slow_device_asks_for_its_time_data()
    {
        // An empty request means "write one data block" instead of sending a command.
        QTest::addColumn<QByteArray>("request"); // empty: a data block
        QTest::addColumn<int>("poll_ms");
        // Setting the address pointer stays at 1 ms even on a slow part.
        QTest::newRow("set address") << set_address(flash_base) << 1;
        QTest::newRow("sector erase") << erase(flash_base) << 300;
        QTest::newRow("block write") << QByteArray() << 300;
    }
    void slow_device_asks_for_its_time()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, poll_ms);
        fresh_device({QStringLiteral("--fault"), QStringLiteral("slow-ms=300")});
        // A data block needs the address pointer set first; a command goes straight into block 0.
        if (request.isEmpty()) {
            QCOMPARE(command(*dev_, set_address(flash_base)).state, int(dfu_dnload_idle));
            QCOMPARE(send(*dev_, dfu_dnload, 2, QByteArray(2048, 'x')).outcome, ControlResult::done);
        } else {
            QCOMPARE(send(*dev_, dfu_dnload, 0, request).outcome, ControlResult::done);
        }
        const ControlResult busy = receive(*dev_, dfu_getstatus, 0, 6);
        QCOMPARE(int(std::uint8_t(busy.data[4])), int(dfu_dnbusy));
        QCOMPARE(int(std::uint8_t(busy.data[1])) | (int(std::uint8_t(busy.data[2])) << 8)
                     | (int(std::uint8_t(busy.data[3])) << 16),
                 poll_ms);
        // The clock has moved on an hour by this look, so the operation has finished.
        QCOMPARE(get_status(*dev_).state, int(dfu_dnload_idle));
    }

    // An erase or a write keeps the part busy for its time: its first status asks the host
    // to wait that long; asked sooner, it says busy for the time still left, at once (or,
    // a slow part, answers only once done); once the time has passed it is done. The log
    // beside the log tells when the device was busy with it.
    void operation_keeps_the_device_busy_for_its_time_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QByteArray>("request"); // empty: a 2048-byte block written to flash
        QTest::addColumn<int>("busy_ms");
        QTest::addColumn<bool>("answers_late");
        const QStringList model{"--timing", "stm32f4"};
        QTest::newRow("model: set address") << model << set_address(flash_base) << 1 << false;
        QTest::newRow("model: erase 16K") << model << erase(flash_base) << 250 << false;
        QTest::newRow("model: erase 64K") << model << erase(flash_base + 0x10000) << 550 << false;
        QTest::newRow("model: erase 128K") << model << erase(flash_base + 0x20000) << 1000 << false;
        QTest::newRow("model: mass erase") << model << QByteArray(1, char(dfuse_erase)) << 8000 << false;
        QTest::newRow("model: block write") << model << QByteArray() << 17 << false;
        QTest::newRow("no model: busy time") << QStringList{"--busy-ms", "40"} << erase(flash_base) << 40 << false;
        QTest::newRow("part slow to write, over the model")
            << (model + QStringList{"--fault", "slow-write-ms=250"}) << QByteArray() << 250 << false;
        QTest::newRow("slow part") << QStringList{"--fault", "slow-ms=300"} << erase(flash_base) << 300 << true;
    }
    void operation_keeps_the_device_busy_for_its_time()
    {
        QFETCH(QStringList, setup);
        QFETCH(QByteArray, request);
        QFETCH(int, busy_ms);
        QFETCH(bool, answers_late);
        using std::chrono::milliseconds;
        // Reads the three-byte little-endian poll timeout from a status reply.
        auto poll_ms = [](ControlResult const& r) {
            return int(std::uint8_t(r.data[1]) | (std::uint8_t(r.data[2]) << 8) | (std::uint8_t(r.data[3]) << 16));
        };
        fresh_device(setup);
        // The address is set while the clock still steps, so it is finished before time is frozen.
        if (request.isEmpty())
            QCOMPARE(command(*dev_, set_address(flash_base)).state, int(dfu_dnload_idle));
        // Freezes time, so from here on only the explicit moves below let the operation progress.
        clock_step_ = {};
        const ControlResult sent = request.isEmpty() ? send(*dev_, dfu_dnload, 2, QByteArray(2048, 'x'))
                                                     : send(*dev_, dfu_dnload, 0, request);
        QCOMPARE(sent.outcome, ControlResult::done);
        // The operation's time is counted from the moment of the download, since the clock no
        // longer moves by itself.
        const DeviceClock::time_point started = clock_now_;
        const ControlResult busy = receive(*dev_, dfu_getstatus, 0, 6);
        QCOMPARE(int(std::uint8_t(busy.data[4])), int(dfu_dnbusy));
        QCOMPARE(poll_ms(busy), busy_ms);
        // ready_at not later than now means the reply is given at once.
        QVERIFY(busy.ready_at <= clock_now_);

        // Moves to 1 ms before the end. For example, a 16K erase under the stm32f4 model is 250
        // ms, so the clock advances 249 ms.
        clock_now_ += milliseconds(busy_ms - 1);
        const ControlResult early = receive(*dev_, dfu_getstatus, 0, 6);
        // A slow part holds its reply until the work is done. It reports idle with ready_at
        // exactly busy_ms after the start.
        if (answers_late) {
            QCOMPARE(int(std::uint8_t(early.data[4])), int(dfu_dnload_idle));
            QVERIFY(early.ready_at == started + milliseconds(busy_ms));
        } else {
            QCOMPARE(int(std::uint8_t(early.data[4])), int(dfu_dnbusy));
            QCOMPARE(poll_ms(early), 1);
            QVERIFY(early.ready_at <= clock_now_);
            // The last millisecond passes, so the next status reports idle and asks for no further
            // wait.
            clock_now_ += milliseconds(1);
            const ControlResult done = receive(*dev_, dfu_getstatus, 0, 6);
            QCOMPARE(int(std::uint8_t(done.data[4])), int(dfu_dnload_idle));
            QCOMPARE(poll_ms(done), 0);
        }
        // When the device has logged the operation, the last timed line begins with start and end
        // times, then the same text. Their gap of busy_ms * 1000 shows the times are in
        // microseconds.
        const QStringList log = state().log();
        if (!log.isEmpty()) {
            const QStringList timed = state().timed_log().last().split(QLatin1Char(' '));
            QCOMPARE(timed.mid(2).join(QLatin1Char(' ')), log.last());
            QCOMPARE(timed[1].toLongLong() - timed[0].toLongLong(), qint64(busy_ms) * 1000);
        }
    }

    // A block read leaves the part once it is read and on the bus: the answer says when.
    void read_leaves_the_device_after_its_time_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<int>("ms");
        QTest::newRow("no model") << QStringList() << 0;
        QTest::newRow("model") << QStringList{"--timing", "stm32f4"} << 8;
        QTest::newRow("slow part") << QStringList{"--fault", "slow-ms=300"} << 300;
        QTest::newRow("slow part, model") << QStringList{"--timing", "stm32f4", "--fault", "slow-ms=300"} << 300;
    }
    // Time is frozen, so ready_at shows the read time alone: 0 with no model, 8 ms under stm32f4,
    // and the slow-part time when that fault is set, even with the model.
    void read_leaves_the_device_after_its_time()
    {
        QFETCH(QStringList, setup);
        QFETCH(int, ms);
        fresh_device(setup);
        clock_step_ = {};
        const ControlResult read = receive(*dev_, dfu_upload, 2, 2048);
        QCOMPARE(read.data.size(), 2048);
        QVERIFY(read.ready_at == clock_now_ + std::chrono::milliseconds(ms));
    }

    // The error message for an unknown model names the supported one, stm32f4.
    void unknown_time_model_is_refused()
    {
        fresh_device();
        QString error;
        QVERIFY(!apply_scenario_setup(state(), {QStringLiteral("--timing"), QStringLiteral("stm32f9")}, &error));
        QVERIFY2(error.contains(QLatin1String("stm32f4")), qPrintable(error));
    }

    // A bus of several: every device gets its own state folder and its port's serial,
    // the options reach each device (the bus's own to the bus), and a device may then be
    // given another's serial; a reset keeps each port's serial.
    void bus_sets_up_each_device()
    {
        const BusFolder bus(dir_.filePath(QStringLiteral("bus")));
        QString error;
        // --second-device is stored in the bus state, not in any device's folder; the other
        // options reach every device.
        QVERIFY2(apply_bus_setup(bus, {"--devices", "3", "--reset", "--otp-product", "HALK", "--second-device", "yes",
                                       "--timing", "stm32f4"},
                                 &error),
                 qPrintable(error));
        QVERIFY(bus.is_bus());
        QCOMPARE(bus.device_count(), 3);
        QStringList serials;
        for (int port = 1; port <= 3; ++port) {
            serials << bus.device(port).serial();
            QCOMPARE(bus.device(port).timing(), QStringLiteral("stm32f4"));
            QCOMPARE(int(Device::make_OTP_Info(bus.device(port).load_memory(stm32_dfuse_bootloader({}).alts[otp_alt].region))
                             .product.type),
                     int(Device::Halkora));
            QVERIFY(!bus.device(port).second_device());
        }
        // Each port's serial is one more than the previous port's, starting from the single-device
        // default.
        QCOMPARE(serials, (QStringList{"3276365A3235", "3276365A3236", "3276365A3237"}));
        QVERIFY(bus.bus_state().second_device());
        // The device on hub port 2 is named 1-3.2 in sysfs.
        QCOMPARE(stm32_dfuse_bootloader_on_hub(serials[1], 2).sysfs_name, QStringLiteral("1-3.2"));

        // Device 3 can be given another port's serial, and a later reset gives it back its own
        // port's serial.
        QVERIFY(apply_scenario_setup(bus.device(3), {"--serial", serials[1]}, &error));
        QCOMPARE(bus.device(3).serial(), serials[1]);
        QVERIFY(apply_scenario_setup(bus.device(3), {"--reset"}, &error));
        QCOMPARE(bus.device(3).serial(), serials[2]);
        // A single-device folder is not a bus, so bus setup refuses it.
        QVERIFY(!apply_bus_setup(BusFolder(state_path_), {"--fault", "held"}, &error)); // not a bus
        // Bus setup refuses 33 devices, so the device count has an upper bound below 33.
        QVERIFY(!apply_bus_setup(bus, {"--devices", "33"}, &error));
    }

    // A swapped-in device brings its own serial and memories; faults stay with the place.
    void staged_swap_replaces_the_identity_only()
    {
        fresh_device({QStringLiteral("--otp-product"), QStringLiteral("HALK"), QStringLiteral("--flash-product"),
                      QStringLiteral("HALK"), QStringLiteral("--flash-revision"), QStringLiteral("3.1.0"),
                      QStringLiteral("--fault"), QStringLiteral("write-error-block=3")});
        QString error;
        QVERIFY2(stage_swap(state(), {QStringLiteral("--serial"), QStringLiteral("0033001F3438"),
                                      QStringLiteral("--otp-product"), QStringLiteral("SELV")},
                            &error),
                 qPrintable(error));
        // Staging writes a separate file; the device keeps its serial until take_staged_swap runs.
        QVERIFY(state().swap_ready());
        QCOMPARE(state().serial(), QStringLiteral("3276365A3235")); // nothing changes before the bus takes it
        // Taking the swap consumes the staged file and brings in the new serial and OTP. Flash
        // comes back all 0xFF because the swap names no flash product, while the write-error fault
        // stays with the place.
        state().take_staged_swap();
        QVERIFY(!state().swap_ready());
        QVERIFY(!QFileInfo::exists(state().staged_swap_path()));
        QCOMPARE(state().serial(), QStringLiteral("0033001F3438"));
        const UsbIdentity id = stm32_dfuse_bootloader({});
        QCOMPARE(state().load_memory(id.alts[flash_alt].region), QByteArray(int(id.alts[flash_alt].region.size()), '\xFF'));
        QCOMPARE(int(Device::make_OTP_Info(state().load_memory(id.alts[otp_alt].region)).product.type),
                 int(Device::Selvo));
        QCOMPARE(state().faults().write_error_block, 3);
    }

    void fault_texts_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("none") << QStringList{"none"} << QString() << true;
        // Every option comes back in canonical text, one per line with a trailing newline. Numbers
        // are written in decimal, so 0x10 becomes 16 and 0x801 becomes 2049.
        QTest::newRow("all") << QStringList{"write-error-block=7", "vanish-at-block=0x10", "vanish-at-leave",
                                            "otp-read-error", "never-back", "corrupt-read-at=0x801", "slow-ms=40",
                                            "held", "slow-write-ms=250", "hold-at-block=3"}
                             << "write-error-block=7\nvanish-at-block=16\nvanish-at-leave\notp-read-error\n"
                                "never-back\ncorrupt-read-at=2049\nslow-ms=40\nheld\nslow-write-ms=250\nhold-at-block=3\n"
                             << true;
        // A zero slow time counts as no fault and formats to empty text.
        QTest::newRow("slow 0 is no fault") << QStringList{"slow-ms=0"} << QString() << true;
        QTest::newRow("negative offset") << QStringList{"corrupt-read-at=-2"} << QString() << false;
        // 16777216 is one more than the largest poll timeout three bytes can hold, so it is
        // refused.
        QTest::newRow("busy longer than a status can say")
            << QStringList{"slow-write-ms=16777216"} << QString() << false;
        // A later none clears faults set by earlier options.
        QTest::newRow("none clears") << QStringList{"otp-read-error", "none"} << QString() << true;
        QTest::newRow("negative block") << QStringList{"write-error-block=-1"} << QString() << false;
        QTest::newRow("not a number") << QStringList{"vanish-at-block=x"} << QString() << false;
        QTest::newRow("unknown") << QStringList{"melt"} << QString() << false;
    }
    void fault_texts()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        Faults f;
        bool all = true;
        // The option is applied before the && so that every option runs even after one fails.
        for (QString const& o : options)
            all = apply_fault_option(f, o) && all;
        QCOMPARE(all, accepted);
        if (!accepted)
            return;
        // The canonical text must parse back to the same faults.
        QCOMPARE(format_faults(f), text);
        QVERIFY(parse_faults(text) == f);
    }
};

QTEST_GUILESS_MAIN(TestDfuseDevice)
#include "tst_dfuse_device.moc"
