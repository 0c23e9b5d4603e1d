// Every command of the tool's dfu-util table, run by the tool's own runner with the
// carried dfu-util and libusb, against the emulated bootloader.
#include "emulator_session.h"
#include "scenario_setup.h"
#include "usb_identity.h"

#include "device/otp_info.h"
#include "device/fw_info.h"
#include "dfu/command.h"
#include "dfu/dfu_util.h"
#include "dfu/dfu_util_link.h"
#include "dfu/device_problem.h"
#include "dfu/dfu_util_parser.h"
#include "dfu/operations.h"
#include "dfu/scan.h"
#include "files/files.h"
#include "files/support_misc.h"
#include "files/working_directory.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Emulator;

namespace {

QByteArray read_file(QString const& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestEmulatedCommands : public QObject {
    Q_OBJECT

    QTemporaryDir work_;
    // The carried dfu-util, its library and the image, unpacked as the tool does.
    Files::WorkingDirectory carried_;
    // The tool's link: the carried dfu-util started from where it was unpacked.
    std::unique_ptr<DFU::DfuUtilLink> link_;
    QString image_;

    QString work_file(QString const& name) const { return work_.filePath(name); }

    // The write of the carried image to `serial` (to the one device when empty): dfu-util's status.
    int download(QString const& serial) { return link_->download(image_, serial, {}, nullptr).run.exit_code; }

    // Whether flash, read back into `read_back` from `serial`, holds the carried image.
    bool reads_back_the_image(QString const& read_back, QString const& serial)
    {
        return link_->read_back_and_compare(image_, read_back, serial, {}) == DFU::Verification::matches;
    }

    // Starts a device with `setup`; a failure to start fails the test.
    void start(EmulatorSession& session, QStringList const& setup)
    {
        QString why;
        QVERIFY2(session.start(setup, &why), qPrintable(why));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(Files::extract_resources(carried_, {Files::dfu_util, Files::libusb, Files::desired_FW_bin}, true));
        QVERIFY(support_misc::mark_file_executable(DFU::dfu_util::full_path(carried_.path())));
        link_ = std::make_unique<DFU::DfuUtilLink>(carried_.path(), carried_.path());
        image_ = carried_.path_of(Files::desired_FW_fileName_bin);

        EmulatorSession probe;
        start(probe, {});
        const DFU::CommandResult listing = link_->run_command(DFU::list, {});
        if (!listing.output.contains(QLatin1String("Found DFU: [0483:df11]")))
            QSKIP(qPrintable(QStringLiteral("umockdev cannot emulate a USB device here; dfu-util exited %1 with: %2")
                                 .arg(listing.exit_code)
                                 .arg(listing.output.right(300))));
    }

    void version_passes_the_execution_test()
    {
        EmulatorSession session;
        start(session, {});
        QVERIFY(link_->execution_test());
    }

    void listing_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("serials");
        QTest::newRow("one device") << QStringList() << int(DfuUtilParser::one_dfu_device)
                                    << QStringList{"3276365A3235"};
        QTest::newRow("its own serial") << QStringList{"--serial", "0033001F3438"} << int(DfuUtilParser::one_dfu_device)
                                        << QStringList{"0033001F3438"};
        QTest::newRow("no device") << QStringList{"--attached", "no"} << int(DfuUtilParser::no_dfu_device)
                                   << QStringList();
        // dfu-util lists it despite "-d 0483"; the parser keeps only bootloader lines.
        QTest::newRow("another vendor's device too")
            << QStringList{"--second-device", "yes"} << int(DfuUtilParser::one_dfu_device)
            << QStringList{"3276365A3235"};
    }
    void listing()
    {
        QFETCH(QStringList, setup);
        QFETCH(int, status);
        QFETCH(QStringList, serials);
        EmulatorSession session;
        start(session, setup);
        const DFU::CommandResult run = link_->run_command(DFU::list, {});
        QCOMPARE(run.exit_code, 0);
        const DfuUtilParser parser(run.output);
        QCOMPARE(int(parser.status), status);
        QCOMPARE(parser.serials, serials);
        const DFU::ScanResult scan = DFU::scan_for_devices(run.output);
        QCOMPARE(scan.error == 0, status == DfuUtilParser::one_dfu_device);
        if (scan.error == 0) {
            QCOMPARE(scan.devices.size(), 1);
            QCOMPARE(scan.devices.first().serial, serials.first());
        }
    }

    void otp_read_decodes_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("raw_type");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("blank");
        QTest::newRow("carried product") << QStringList{"--otp-product", "HALK"} << int(Device::Halkora) << 140 << true
                                         << false;
        QTest::newRow("another product") << QStringList{"--otp-product", "FINO"} << int(Device::Fino) << 30 << true
                                         << false;
        QTest::newRow("blank") << QStringList{"--otp-blank"} << int(Device::Invalid) << 0 << false << true;
        QTest::newRow("unknown code") << QStringList{"--otp-product", "7"} << int(Device::Invalid) << 7 << false
                                      << false;
    }
    void otp_read_decodes()
    {
        QFETCH(QStringList, setup);
        QFETCH(int, type);
        QFETCH(int, raw_type);
        QFETCH(bool, valid);
        QFETCH(bool, blank);
        EmulatorSession session;
        start(session, setup);
        const QString target = work_file(QStringLiteral("otp-%1.bin").arg(QTest::currentDataTag()));
        QCOMPARE(link_->run_command(DFU::upload_OTP, {target}).exit_code, 0);
        QCOMPARE(QFileInfo(target).size(), 512);
        const Device::OTP_Info otp = Device::make_OTP_Info(target);
        QCOMPARE(int(otp.product.type), type);
        QCOMPARE(int(otp.product.raw_type), raw_type);
        QCOMPARE(otp.valid, valid);
        QCOMPARE(otp.blank, blank);
        QCOMPARE(session.state().log_lines_starting("read "), QStringList{"read 0x1FFF7800 512"});
    }

    void otp_read_error_fails_the_run()
    {
        EmulatorSession session;
        start(session, {"--otp-product", "HALK", "--fault", "otp-read-error"});
        QCOMPARE(link_->run_command(DFU::upload_OTP, {work_file(QStringLiteral("otp-error.bin"))}).exit_code, 74);
        DFU::DeviceInfo info;
        QCOMPARE(link_->read_identity({}, &info, false).exit_code, 74);
        QVERIFY(!info.valid);
    }

    // The real dfu-util reaches only the device named by -S: another serial finds nothing
    // (exit 74), and nothing on the device is read, erased or written.
    void serial_names_the_device_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<int>("exit_code");
        QTest::newRow("the listed serial") << "3276365A3235" << 0;
        QTest::newRow("another serial") << "3276365A3236" << 74;
    }
    void serial_names_the_device()
    {
        QFETCH(QString, serial);
        QFETCH(int, exit_code);
        EmulatorSession session;
        start(session, {"--serial", "3276365A3235", "--otp-product", "HALK", "--flash-product", "HALK",
                        "--flash-revision", "3.1.0"});
        const DFU::DeviceItem item{serial, {}};
        DFU::DeviceInfo info;
        QCOMPARE(link_->read_identity(item, &info, false).exit_code, exit_code);
        QCOMPARE(info.FW_revision, exit_code == 0 ? QStringLiteral("3.1.0") : QString());
        QCOMPARE(session.state().log_lines_starting("read ").size(), exit_code == 0 ? 2 : 0);
        if (exit_code != 0) {
            QCOMPARE(download(serial), exit_code);
            QCOMPARE(reads_back_the_image(work_file(QStringLiteral("readback-other.bin")), serial),
                     false);
            QCOMPARE(session.state().log_lines_starting("erase "), QStringList());
            QCOMPARE(session.state().log_lines_starting("write "), QStringList());
            QCOMPARE(session.state().log_lines_starting("read "), QStringList());
        }
    }

    void info_block_read_decodes_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("revision");
        QTest::newRow("older revision") << QStringList{"--flash-product", "HALK", "--flash-revision", "3.1.0"} << true
                                        << int(Device::Halkora) << "3.1.0";
        QTest::newRow("another product") << QStringList{"--flash-product", "SELV", "--flash-revision", "0.9"} << true
                                         << int(Device::Selvo) << "0.9";
        QTest::newRow("erased flash") << QStringList{"--flash-erased"} << false << int(Device::Invalid) << QString();
    }
    void info_block_read_decodes()
    {
        QFETCH(QStringList, setup);
        QFETCH(bool, valid);
        QFETCH(int, type);
        QFETCH(QString, revision);
        EmulatorSession session;
        start(session, setup);
        const QString target = work_file(QStringLiteral("info-%1.bin").arg(QTest::currentDataTag()));
        QCOMPARE(link_->run_command(DFU::upload_FW_info, {target}).exit_code, 0);
        const Device::FW_Info info = Device::make_FW_Info(target);
        QCOMPARE(info.valid, valid);
        QCOMPARE(int(info.product.type), type);
        QCOMPARE(info.revision, revision);
        QCOMPARE(session.state().log_lines_starting("read "), QStringList{"read 0x08000000 2048"});
    }

    // A download with leave, the device re-attached in DFU mode, and a read-back.
    void download_then_reattach_and_read_back_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QString>("gone_line");
        QTest::newRow("clean leave") << "none" << 0 << "leave";
        // A real part often resets before its last status answer: only the read-back tells.
        QTest::newRow("vanishing at leave") << "vanish-at-leave" << 74 << "vanish at leave";
    }
    void download_then_reattach_and_read_back()
    {
        QFETCH(QString, fault);
        QFETCH(int, exit_code);
        QFETCH(QString, gone_line);
        EmulatorSession session;
        start(session, {"--otp-product", "HALK", "--flash-product", "HALK", "--flash-revision", "3.1.0",
                        "--reattach-after-ms", "300", "--fault", fault});
        const QByteArray image = read_file(image_);
        QVERIFY(image.size() > 2048);

        QCOMPARE(download(QString()), exit_code);
        QVERIFY(session.wait_for_log(QStringLiteral("attach "), 2));

        const QStringList log = session.state().log();
        QVERIFY2(log.contains(gone_line), qPrintable(log.join('\n')));
        const int blocks = (image.size() + 2047) / 2048;
        QCOMPARE(session.state().log_lines_starting("write ").size(), blocks);
        QCOMPARE(session.state().log_lines_starting("erase ").first(), QStringLiteral("erase 0x08000000 16384"));

        const QString uploaded = work_file(QStringLiteral("readback-%1.bin").arg(QTest::currentDataTag()));
        QCOMPARE(link_->run_command(DFU::upload_FW, {"-s", QStringLiteral("0x08000000:%1").arg(image.size()), "-U",
                                                     uploaded})
                     .exit_code,
                 0);
        QCOMPARE(read_file(uploaded), image);
        QCOMPARE(Device::make_FW_Info(read_file(uploaded)).revision, Device::make_FW_Info(image).revision);
    }

    void write_error_fails_and_the_read_back_differs()
    {
        EmulatorSession session;
        start(session, {"--flash-product", "HALK", "--flash-revision", "3.1.0", "--fault", "write-error-block=1"});
        QCOMPARE(download(QString()), 74);
        QVERIFY(session.state().attached());
        QVERIFY(!reads_back_the_image(work_file(QStringLiteral("readback-write-error.bin")), QString()));
    }

    void vanishing_during_download_then_reattach_with_old_content()
    {
        QTemporaryDir dir;
        const QString old_image = dir.filePath(QStringLiteral("old.bin"));
        {
            EmulatorSession maker;
            start(maker, {"--flash-product", "HALK", "--flash-revision", "3.1.0"});
            QVERIFY(QFile::copy(maker.state_dir() + QStringLiteral("/flash.bin"), old_image));
        }
        EmulatorSession session;
        start(session, {"--flash-file", old_image, "--fault", "vanish-at-block=4", "--reattach-after-ms", "200",
                        "--reattach-flash", old_image});
        QCOMPARE(download(QString()), 74);
        QVERIFY(session.wait_for_log(QStringLiteral("attach "), 2));
        QVERIFY(session.state().log().contains(QStringLiteral("vanish during download at 0x08002000")));
        DFU::DeviceInfo info;
        link_->read_identity({}, &info, false);
        QCOMPARE(info.FW_info.revision, QStringLiteral("3.1.0"));
    }

    // The listing shows one bootloader, but dfu-util refuses to choose between two DFU
    // devices that both have the alternate setting asked for: the other vendor's device
    // has no alternate setting 2, so the OTP area still reads, and nothing else does.
    // The device read then fails as a whole, so no upgrade is offered on an empty revision.
    void with_a_second_device_flash_is_neither_read_nor_written()
    {
        EmulatorSession session;
        start(session, {"--second-device", "yes", "--otp-product", "HALK", "--flash-product", "HALK",
                        "--flash-revision", "3.1.0"});
        QVERIFY(link_->run_command(DFU::list, {}).output.contains(QLatin1String("Found DFU: [1209:2444]")));
        DFU::DeviceInfo info;
        const DFU::CommandResult read = link_->read_identity({}, &info, false);
        QCOMPARE(read.exit_code, 74);
        QVERIFY(read.output.endsWith(QLatin1String("Reading the firmware info block failed.")));
        QCOMPARE(int(info.OTP_info.product.type), int(Device::Halkora));
        QVERIFY(!info.FW_info.valid);
        QVERIFY(info.FW_revision.isEmpty());
        QCOMPARE(download(QString()), 74);
        QCOMPARE(session.state().log_lines_starting("read "), QStringList{"read 0x1FFF7800 512"});
        QVERIFY(session.state().log_lines_starting("erase ").isEmpty());
        QVERIFY(session.state().log_lines_starting("write ").isEmpty());
    }

    // Another program holds the device: dfu-util cannot claim it and says why; once that
    // program lets go the device reads as usual.
    void held_device_is_busy_until_released()
    {
        EmulatorSession session;
        start(session, {"--otp-product", "HALK", "--flash-product", "HALK", "--flash-revision", "3.1.0", "--fault",
                        "held"});
        DFU::DeviceInfo info;
        const DFU::CommandResult held = link_->read_identity({}, &info, false);
        QCOMPARE(held.exit_code, 74);
        QCOMPARE(DFU::diagnose_errors(held.errors + QLatin1Char('\n') + held.output), DFU::DeviceProblem::busy);
        QVERIFY(session.state().log_lines_starting("read ").isEmpty());
        QVERIFY(session.setup({"--fault", "none"}));
        QCOMPARE(link_->read_identity({}, &info, false).exit_code, 0);
        QCOMPARE(info.FW_revision, QStringLiteral("3.1.0"));
    }

    // A program killed in the middle of a transfer lets go of the device, as the kernel
    // closes its file: the next program can claim it.
    void killed_claimant_lets_go()
    {
        EmulatorSession session;
        start(session, {"--otp-product", "HALK", "--flash-product", "HALK", "--flash-revision", "3.1.0", "--fault",
                        "slow-ms=100"});
        QProcess reader;
        reader.start(link_->program_dir() + QStringLiteral("/dfu-util"),
                     {"-d", "0483", "-a", "0", "-s", "0x08000000:49152", "-U", work_file(QStringLiteral("killed.bin"))});
        QVERIFY(session.wait_for_log(QStringLiteral("read 0x08000800"), 1));
        reader.kill();
        QVERIFY(reader.waitForFinished());
        // Later programs' open files may take the killed one's place in the emulator's
        // books: each of them is served as a fresh one.
        for (int i = 0; i < 5; ++i) {
            DFU::DeviceInfo info;
            QCOMPARE(link_->read_identity({}, &info, false).exit_code, 0);
            QCOMPARE(info.FW_revision, QStringLiteral("3.1.0"));
        }
    }

    // A written device whose read path flips one byte: the read-back differs at exactly
    // that offset although flash holds the image; slowness changes nothing but time.
    void faulty_read_back_and_slow_device_data()
    {
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<int>("corrupt_at"); // -1: the read-back is true
        QTest::newRow("read corrupted") << QStringList{"--fault", "corrupt-read-at=5000"} << 5000;
        QTest::newRow("slow") << QStringList{"--fault", "slow-ms=20"} << -1;
    }
    void faulty_read_back_and_slow_device()
    {
        QFETCH(QStringList, faults);
        QFETCH(int, corrupt_at);
        EmulatorSession session;
        start(session, QStringList{"--otp-product", "HALK", "--flash-product", "HALK", "--flash-revision", "3.1.0",
                                   "--reattach-after-ms", "100"} + faults);
        const QByteArray image = read_file(image_);
        QCOMPARE(download(QString()), 0);
        QVERIFY(session.wait_for_log(QStringLiteral("attach "), 2));
        const QString uploaded = work_file(QStringLiteral("readback-%1.bin").arg(QTest::currentDataTag()));
        QCOMPARE(reads_back_the_image(uploaded, QString()), corrupt_at < 0);
        QByteArray expected = image;
        if (corrupt_at >= 0)
            expected[corrupt_at] = char(~expected[corrupt_at]);
        QCOMPARE(read_file(uploaded), expected);
        QCOMPARE(session.state().load_memory(stm32_dfuse_bootloader({}).alts[flash_alt].region).left(image.size()),
                 image);
    }

    // After leaving DFU mode the device would be back in 100 ms, but never-back keeps it
    // away; plugging it by hand still works.
    void never_back_stays_away_until_plugged()
    {
        EmulatorSession session;
        start(session, {"--otp-product", "HALK", "--flash-product", "HALK", "--flash-revision", "3.1.0",
                        "--reattach-after-ms", "100", "--fault", "never-back"});
        QCOMPARE(download(QString()), 0);
        QVERIFY(session.wait_for_log(QStringLiteral("detach"), 1));
        // Ten times the re-attach delay: a device that was coming back would be back.
        QTest::qWait(1000);
        QCOMPARE(session.count_log(QStringLiteral("attach ")), 1);
        QVERIFY(!link_->run_command(DFU::list, {}).output.contains(QLatin1String("Found DFU: [0483:df11]")));
        QVERIFY(session.setup({"--attached", "yes"}));
        QVERIFY(session.wait_for_log(QStringLiteral("attach "), 2));
    }

    // Another device takes the place of the listed one in one go: dfu-util then finds the
    // other serial and its identity, and the first one's serial reaches nothing.
    void swapped_device_brings_its_own_serial()
    {
        EmulatorSession session;
        start(session, {"--serial", "3276365A3235", "--otp-product", "HALK", "--flash-product", "HALK",
                        "--flash-revision", "3.1.0"});
        QString error;
        QVERIFY2(stage_swap(session.state(), {"--serial", "0033001F3438", "--otp-product", "SELV"}, &error),
                 qPrintable(error));
        QVERIFY(session.wait_for_log(QStringLiteral("attach serial=0033001F3438"), 1));
        const QStringList log = session.state().log();
        QCOMPARE(log.mid(log.indexOf(QStringLiteral("detach"))),
                 (QStringList{"detach", "swap", "attach serial=0033001F3438"}));
        QVERIFY(link_->run_command(DFU::list, {}).output.contains(QLatin1String("serial=\"0033001F3438\"")));
        const DFU::DeviceItem old_item{QStringLiteral("3276365A3235"), {}};
        DFU::DeviceInfo info;
        QCOMPARE(link_->read_identity(old_item, &info, false).exit_code, 74);
        const DFU::DeviceItem new_item{QStringLiteral("0033001F3438"), {}};
        QCOMPARE(link_->read_identity(new_item, &info, false).exit_code, 0);
        QCOMPARE(int(info.type), int(Device::Selvo));
    }

    // A device swapped in while dfu-util writes the first one: the file dfu-util opened
    // belonged to the first device and reaches nothing after it was unplugged, so the
    // write fails and the device that took its place is neither erased nor written.
    void swap_during_a_write_cuts_the_writer_off()
    {
        EmulatorSession session;
        start(session, {"--serial", "3276365A3235", "--otp-product", "HALK", "--flash-product", "HALK",
                        "--flash-revision", "3.1.0", "--fault", "slow-ms=50"});
        QProcess writer;
        writer.start(link_->program_dir() + QStringLiteral("/dfu-util"),
                     {"-d", "0483:df11", "-a", "0", "-s", "0x08000000:leave", "-D", image_});
        QVERIFY(session.wait_for_log(QStringLiteral("write 0x08000800"), 1));
        QString error;
        QVERIFY2(stage_swap(session.state(), {"--serial", "0033001F3438", "--otp-product", "SELV"}, &error),
                 qPrintable(error));
        QVERIFY(session.wait_for_log(QStringLiteral("attach serial=0033001F3438"), 1));
        QVERIFY(writer.waitForFinished());
        QVERIFY(writer.exitStatus() == QProcess::NormalExit && writer.exitCode() != 0);
        const QStringList log = session.state().log();
        const QStringList after_swap = log.mid(log.indexOf(QStringLiteral("swap")));
        for (QString const& line : after_swap)
            QVERIFY2(!line.startsWith(QLatin1String("erase ")) && !line.startsWith(QLatin1String("write ")),
                     qPrintable(line));
    }

    void upload_onto_an_existing_file_fails()
    {
        EmulatorSession session;
        start(session, {"--flash-product", "HALK", "--flash-revision", "3.1.0"});
        const QString existing = work_file(QStringLiteral("existing.bin"));
        {
            QFile f(existing);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keep me");
        }
        QCOMPARE(link_->run_command(DFU::upload_FW_info, {existing}).exit_code, 73);
        QCOMPARE(read_file(existing), QByteArray("keep me"));
        // dfu-util opened the device before it refused the file: nothing was read.
        QVERIFY(session.state().log_lines_starting("read ").isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestEmulatedCommands)
#include "tst_emulated_commands.moc"
