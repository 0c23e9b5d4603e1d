// Tests of the device operations against a stand-in dfu-util: command lines, identity, read-back comparison.
#include "device/record_writer.h"
#include "dfu/command.h"
#include "dfu/device_text.h"
#include "dfu/dfu_util_link.h"
#include "dfu/operations.h"
#include "dfu/scan.h"
#include "failure_kind_text.h"
#include "files/files.h"
#include "log_capture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// What the stand-in does for one kind of run: its exit code and, when `writes`, the bytes
// it puts into the file after -U.
struct Answer {
    int exit_code = 0;
    bool writes = false;
    // Content of that file; ignored unless `writes` is set.
    QByteArray bytes;
};

// A nonzero exit_code here models a run that fails yet still leaves a file behind, as in the
// "failed run leaves a good file" row with 74.
Answer writes(QByteArray const& bytes, int exit_code = 0)
{
    return Answer{exit_code, true, bytes};
}

// With no bytes, answer() writes no .bytes file; since init() empties the control directory, no
// earlier case's bytes can be picked up instead.
Answer no_file(int exit_code = 0)
{
    return Answer{exit_code, false, QByteArray()};
}

// Both records share type 140 and differ only in their second byte, so the pair checks that a type
// match alone is not enough: halkora_other_ext still counts as a mismatch.
const Device::ProductInfoRaw halkora{140, 0xFF, 0xFF, 0xFF};
const Device::ProductInfoRaw halkora_other_ext{140, 0x01, 0xFF, 0xFF};
// Type 3, which read_identity shows as "KORV (3)".
const Device::ProductInfoRaw korvath{3, 0xFF, 0xFF, 0xFF};

// The whole OTP area as the device would return it, built from the record of `product`; the OTP
// cases cut it short with left() to test short reads.
QByteArray otp_dump(Device::ProductInfoRaw product)
{
    return Device::write_OTP_dump(Device::write_OTP_record(product));
}

// The first 2048 bytes of a flash holding firmware of `product`.
QByteArray flash_start(Device::ProductInfoRaw product, QString const& name, QString const& revision,
                       QList<QPair<QString, QString>> const& details = {})
{
    // Padded to 2048 bytes because that is the length read_identity asks for with -s
    // 0x08000000:2048.
    return Device::write_firmware_image(Device::write_FW_Info_block(product, name, revision, details), 2048);
}

// Start of what read_identity appends on a product mismatch; the cases follow it with the OTP's
// product text, `between`, then the firmware's info text.
const QString mismatch = QStringLiteral("FW assumed invalid because of product type mismatch.\nOTP contains");

// Fixtures are captured tool output read from the build's fixture directory; qFatal stops the
// whole run, so a missing fixture cannot pass as empty output.
QByteArray fixture(QString const& name)
{
    QFile file(QStringLiteral(VANTREL_DFU_FIXTURES_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// True only when the file opened and every byte was written; Truncate makes shorter content
// replace any longer file left from before.
bool write_file(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

// Registering both types lets them serve as data columns read back with QFETCH.
Q_DECLARE_METATYPE(Answer)
Q_DECLARE_METATYPE(DFU::Verification)

namespace DFU {

// QTest calls this to print Verification values when a QCOMPARE fails; the string must come from
// qstrdup because QTest frees it with delete[].
char* toString(Verification verification)
{
    switch (verification) {
    case Verification::matches: return qstrdup("matches");
    case Verification::differs: return qstrdup("differs");
    case Verification::read_failed: return qstrdup("read_failed");
    case Verification::cancelled: return qstrdup("cancelled");
    }
    // Reached only for a value outside the four named ones.
    return qstrdup("?");
}

} // namespace DFU

class TestDeviceOperations : public QObject {
    Q_OBJECT

    QTemporaryDir control_;
    // The link's working directory: what it reads goes here.
    QTemporaryDir work_;
    // The stand-in's link, made afresh for every case.
    std::unique_ptr<DFU::DfuUtilLink> link_;

    // Path of `name` inside the link's working directory.
    QString work(QString const& name) const { return work_.filePath(name); }

    void answer(QString const& kind, Answer const& a, QByteArray const& stdout_text = QByteArray())
    {
        write_file(control_.filePath(kind + QStringLiteral(".exit")), QByteArray::number(a.exit_code));
        // Written even when empty, so each answered kind has a defined output.
        write_file(control_.filePath(kind + QStringLiteral(".stdout")), stdout_text);
        if (a.writes)
            write_file(control_.filePath(kind + QStringLiteral(".bytes")), a.bytes);
    }

    // The argument lists of the stand-in's runs, in order, with the working directory shown as "W".
    QStringList calls() const
    {
        QFile file(control_.filePath(QStringLiteral("calls.log")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // SkipEmptyParts drops the empty piece after the final newline, so the count equals the
        // number of runs.
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (auto& line : lines)
            line.replace(work_.path(), QStringLiteral("W"));
        return lines;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(control_.isValid());
        QVERIFY(work_.isValid());
        qputenv("VANTREL_STANDIN_CONTROL", QFile::encodeName(control_.path()));
    }

    void init()
    {
        // Only plain files are removed; an earlier case's answers, calls.log or read files would
        // otherwise be taken as this case's.
        for (QDir dir : {QDir(control_.path()), QDir(work_.path())})
            for (auto const& name : dir.entryList(QDir::Files))
                QVERIFY(dir.remove(name));
        link_ = std::make_unique<DFU::DfuUtilLink>(QStringLiteral(VANTREL_STANDIN_DIR), work_.path());
    }

    // The link is dropped after every case so the next one starts from a fresh object.
    void cleanup() { link_.reset(); }

    void command_lines_data()
    {
        // An index chosen in command_lines' switch: 0 scan, 1 identity read, 2 download, 3
        // read-back.
        QTest::addColumn<int>("operation");
        QTest::addColumn<QStringList>("expected");
        // A listing carries no serial: it is the run that finds the serials.
        QTest::newRow("scan") << 0 << QStringList{QStringLiteral("-d 0483 -l")};
        // Every command that reads or writes names the listed device by its serial.
        QTest::newRow("read device info")
            << 1
            << QStringList{QStringLiteral("-d 0483 -a 2 -s 0x1FFF7800:512 -U W/uploaded_OTP.bin -S 3276365A3235"),
                           QStringLiteral("-d 0483 -a 0 -s 0x08000000:2048 -U W/uploaded_FW_info.bin -S 3276365A3235")};
        // The download names ":leave" instead of a length and uses -D for the file it sends.
        QTest::newRow("download")
            << 2 << QStringList{QStringLiteral("-d 0483 -a 0 -s 0x08000000:leave -D W/firmware.bin -S 3276365A3235")};
        // The length 1000 comes from the size of the desired image that command_lines writes
        // first.
        QTest::newRow("read back an image of 1000 bytes")
            << 3 << QStringList{QStringLiteral("-d 0483 -a 0 -s 0x08000000:1000 -U W/uploaded_FW.bin -S 3276365A3235")};
    }

    void command_lines()
    {
        QFETCH(int, operation);
        QFETCH(QStringList, expected);
        // A 1000-byte image, both what download sends and what the read-back measures.
        QVERIFY(write_file(work(Files::desired_FW_fileName_bin), QByteArray(1000, 'x')));
        // Both reads are answered so read_identity gets past the OTP read and also issues the
        // firmware info read, giving the two expected lines.
        answer(QStringLiteral("otp"), writes(otp_dump(halkora)));
        answer(QStringLiteral("fw_info"), writes(flash_start(halkora, QStringLiteral("M30"), QStringLiteral("3.1.0"))));
        // The serial that must appear after -S in every command that touches the device.
        DFU::DeviceItem item{QStringLiteral("3276365A3235")};
        DFU::DeviceInfo info;
        switch (operation) {
        case 0: link_->scan(); break;
        case 1: link_->read_identity(item, &info, false); break;
        case 2: link_->download(work(Files::desired_FW_fileName_bin), item.serial, {}, nullptr); break;
        case 3:
            link_->read_back_and_compare(work(Files::desired_FW_fileName_bin), work(Files::uploaded_FW_fileName_bin),
                                         item.serial, {});
            break;
        }
        // Compares the whole ordered list, so an extra or missing run fails as well as a wrong
        // argument.
        QCOMPARE(calls(), expected);
    }

    // The run's status comes back as dfu-util gave it; a failure says it was the write.
    void download_returns_exit_code_data()
    {
        // The failure text is empty when the run exited 0.
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QString>("failure");
        QTest::newRow("written") << 0 << QString();
        // Status 74 is still a failed run here; whether the image got written is a separate
        // verdict, tested in image_written.
        QTest::newRow("device reset before its last status") << 74
                                                             << "writing the firmware: dfu-util exited with status 74";
        QTest::newRow("protocol error") << 76 << "writing the firmware: dfu-util exited with status 76";
    }

    void download_returns_exit_code()
    {
        QFETCH(int, exit_code);
        QFETCH(QString, failure);
        answer(QStringLiteral("download"), no_file(exit_code));
        // An empty serial, so only the exit status and the failure text are under test.
        const DFU::WriteResult result = link_->download(work(Files::desired_FW_fileName_bin), QString(), {}, nullptr);
        QCOMPARE(result.run.exit_code, exit_code);
        QCOMPARE(result.run.failure.text(), failure);
    }

    // A download wrote the image when dfu-util exited 0, or said it had before it failed
    // (a device that resets before it answers the leave request ends the run with 74),
    // also when the tool ended a run that had fallen silent after that.
    void image_written_data()
    {
        // Empty means the run printed nothing.
        QTest::addColumn<QString>("printed"); // a fixture of real dfu-util output, or none
        QTest::addColumn<int>("exit_code");
        // How the runner tells a run that did not end by itself with 0.
        QTest::addColumn<DFU::FailureKind>("kind");
        QTest::addColumn<bool>("written");
        const auto none = DFU::FailureKind::none;
        const auto status = DFU::FailureKind::exit_status;
        const auto ended = DFU::FailureKind::ended_by_tool;
        // Each row pairs printed output with how the run ended; the verdict depends on both, not
        // on the exit code alone.
        QTest::newRow("written and left") << "download-leave.stdout" << 0 << none << true;
        QTest::newRow("device reset before its last status") << "download-leave-vanish.stdout" << 74 << status << true;
        QTest::newRow("write error") << "download-write-error.stdout" << 74 << status << false;
        // Output of a write error with the run ended by the tool: the image is not counted as
        // written.
        QTest::newRow("ended by the tool mid-write") << "download-write-error.stdout" << -1 << ended << false;
        // Same ending with output that got as far as the leave request: the image counts as
        // written.
        QTest::newRow("ended by the tool at the leave request") << "download-leave-vanish.stdout" << -1 << ended
                                                                << true;
        // Exit 0 counts as written even when nothing was printed.
        QTest::newRow("exit 0, nothing said") << "" << 0 << none << true;
        // Neither a run that never started nor a killed run with no output counts as written.
        QTest::newRow("could not start") << "" << -1 << DFU::FailureKind::not_started << false;
        QTest::newRow("killed, nothing said") << "" << -1 << DFU::FailureKind::crashed << false;
    }

    void image_written()
    {
        QFETCH(QString, printed);
        QFETCH(int, exit_code);
        QFETCH(DFU::FailureKind, kind);
        QFETCH(bool, written);
        // Built directly rather than run, so image_written is checked on exactly the given output
        // and exit code.
        DFU::CommandResult run(exit_code, printed.isEmpty() ? QString() : QString::fromUtf8(fixture(printed)));
        // A kind other than none gets a Failure with a fixed text; none leaves the default
        // Failure.
        run.failure = kind == DFU::FailureKind::none ? DFU::Failure() : DFU::Failure(kind, QStringLiteral("as run"));
        QCOMPARE(DFU::image_written(run), written);
    }

    // The same through a run of the stand-in: the link's download answers with it.
    void write_result_of_a_run()
    {
        // Status 74 with output that reached the leave request: the download reports the image
        // written although the run failed.
        answer(QStringLiteral("download"), no_file(74), fixture(QStringLiteral("download-leave-vanish.stdout")));
        const DFU::WriteResult result =
            link_->download(work(Files::desired_FW_fileName_bin), QString(), DFU::ProgressHandler(), nullptr);
        QCOMPARE(result.run.exit_code, 74);
        QVERIFY(result.written);
    }

    void make_scan_data()
    {
        // Status of the listing run.
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QByteArray>("listing");
        // 0 when devices were found; 1 for no device and for a failed run.
        QTest::addColumn<int>("error");
        QTest::addColumn<QStringList>("serials");
        const QByteArray one = fixture(QStringLiteral("list-one-device.stdout"));
        QTest::newRow("one device") << 0 << one << 0 << QStringList{QStringLiteral("3276365A3235")};
        QTest::newRow("no device") << 0 << fixture(QStringLiteral("list-no-device.stdout")) << 1 << QStringList();
        // A failed run yields no devices even though its output names one.
        QTest::newRow("failed run, listing ignored") << 1 << one << 1 << QStringList();
    }

    void make_scan()
    {
        QFETCH(int, exit_code);
        QFETCH(QByteArray, listing);
        QFETCH(int, error);
        QFETCH(QStringList, serials);
        // The listing is the list run's standard output; it writes no file.
        answer(QStringLiteral("list"), no_file(exit_code), listing);
        const DFU::ScanResult scan = link_->scan();
        QCOMPARE(scan.error, error);
        QStringList found;
        for (auto const& item : scan.devices)
            found << item.serial;
        QCOMPARE(found, serials);
    }

    void read_device_info_data()
    {
        // Answer for the OTP read; `fw_info` is the one for the firmware info read.
        QTest::addColumn<Answer>("otp");
        QTest::addColumn<Answer>("fw_info");
        // Whether read_identity is asked for the service build handling.
        QTest::addColumn<bool>("service");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<bool>("valid");
        // The record's type after the read, as an int; rows that never read the OTP keep the
        // starting 3.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("FW_revision");
        QTest::addColumn<bool>("FW_valid");
        QTest::addColumn<bool>("blank");
        // What read_identity appends to dfu-util's output.
        QTest::addColumn<QString>("appended");
        // Why the read does not count, with the part of it that failed.
        QTest::addColumn<DFU::FailureKind>("kind");
        QTest::addColumn<QString>("failure");
        const auto fine = DFU::FailureKind::none;
        const auto status = DFU::FailureKind::exit_status;
        const auto missing = DFU::FailureKind::missing_data;

        // A blank OTP area is one dumped with no product record in it.
        const Answer halk_otp = writes(otp_dump(halkora));
        const Answer blank_otp = writes(Device::write_OTP_dump());
        // The details list checks that extra key/value pairs in the block do not disturb a
        // matching read.
        const QByteArray halk_fw = flash_start(halkora, QStringLiteral("M30 main controller"), QStringLiteral("3.1.0"),
                                               {{QStringLiteral("Build date"), QStringLiteral("2024-05-02")}});
        const Answer korv_fw = writes(flash_start(korvath, QStringLiteral("Tor-20 main"), QStringLiteral("1.0.0")));
        // How the korvath firmware's info is shown when appended after a mismatch.
        const QString korv_text = QStringLiteral(
            "FW info:\n  Type: ProductInfo: KORV (3)\n  Name: Tor-20 main\n  Rev.: 1.0.0\n  Details:");
        const QString invalid_text = QStringLiteral("FW info:\n\tInvalid");
        const QString halk = QStringLiteral("ProductInfo: HALK (140)");
        // How a blank OTP's product is shown: type 0, invalid.
        const QString none = QStringLiteral("ProductInfo: invalid (0)");
        const QString between = QStringLiteral("\nwhereas FW contains\n");

        // The record starts as {valid false, FW_revision "before", type 3}.
        const QString otp_failed = QStringLiteral("reading the OTP area: dfu-util exited with status 74");
        // A read that exits 0 but delivers too few bytes gets its own text, separate from a bad
        // exit status.
        const QString otp_missing = QStringLiteral("reading the OTP area: fewer than 512 bytes delivered");
        const QString fw_failed = QStringLiteral("reading the firmware info block: dfu-util exited with status 74");
        const QString fw_missing = QStringLiteral("reading the firmware info block: fewer than 2048 bytes delivered");

        // The record starts as {valid false, FW_revision "before", type 3}.
        QTest::newRow("OTP read fails") << writes(otp_dump(halkora), 74) << writes(halk_fw) << false << 74 << false
                                        << 3 << QStringLiteral("before") << false << false << QString() << status
                                        << otp_failed;
        // Only when the products match does the revision from the flash replace "before" and
        // FW_info count as valid.
        QTest::newRow("same product") << halk_otp << writes(halk_fw) << false << 0 << true << 140
                                      << QStringLiteral("3.1.0") << true << false << QString() << fine << QString();
        // Firmware of another product is read well: the verdict is not the read's.
        QTest::newRow("other product") << halk_otp << korv_fw << false << 0 << true << 140 << QStringLiteral("before")
                                       << false << false << mismatch + halk + between + korv_text << fine
                                       << QString();
        // The appended firmware text shows the four raw bytes beside the type, because the type
        // alone matches.
        QTest::newRow("same type, other extension bytes")
            << halk_otp << writes(flash_start(halkora_other_ext, QStringLiteral("M30"), QStringLiteral("3.1.0")))
            << false << 0 << true << 140 << QStringLiteral("before") << false << false
            << mismatch + halk + between
                   + QStringLiteral("FW info:\n  Type: ProductInfo: HALK (140) [8c 01 ff ff]\n  Name: M30\n"
                                    "  Rev.: 3.1.0\n  Details:")
            << fine << QString();
        // A flash that cannot be read is a failed read of the device, not an empty revision.
        const QString unreadable = QStringLiteral("Reading the firmware info block failed.");
        // The OTP part stays valid (type 140) while the run's status 74 and a status failure come
        // from the flash read.
        QTest::newRow("FW info read fails") << halk_otp << writes(halk_fw, 74) << false << 74 << true << 140
                                            << QStringLiteral("before") << false << false << unreadable << status
                                            << fw_failed;
        // dfu-util said 0 and delivered nothing: its status stays what it said.
        QTest::newRow("FW info run exits 0 without file")
            << halk_otp << no_file() << false << 0 << true << 140 << QStringLiteral("before") << false << false
            << unreadable << missing << fw_missing;
        // 0x200 + 60 is 572 bytes, short of the 2048 requested, so this is missing data even
        // though the run exited 0.
        QTest::newRow("FW info file cut short inside the block")
            << halk_otp << writes(halk_fw.left(0x200 + 60)) << false << 0 << true << 140 << QStringLiteral("before")
            << false << false << unreadable << missing << fw_missing;
        // An OTP area not delivered whole is a failed read: its missing bytes would read as blank.
        const QString otp_short = QStringLiteral("Reading the OTP area failed: fewer than 512 bytes delivered.");
        // Without the OTP file the read stops there: valid stays false, type stays the starting 3,
        // and only one run is made.
        QTest::newRow("OTP run exits 0 without file")
            << no_file() << writes(halk_fw) << false << 0 << false << 3 << QStringLiteral("before") << false << false
            << otp_short << missing << otp_missing;
        // 100 bytes of the OTP area are treated like none: the rest would read as blank.
        QTest::newRow("OTP read cut short")
            << writes(otp_dump(halkora).left(100)) << writes(halk_fw) << false << 0 << false << 3
            << QStringLiteral("before") << false << false << otp_short << missing << otp_missing;
        // A blank OTP is still valid and sets type 0 and blank; without the service flag any
        // firmware then mismatches.
        QTest::newRow("blank OTP, firmware of a product") << blank_otp << korv_fw << false << 0 << true << 0
                                                          << QStringLiteral("before") << false << true
                                                          << mismatch + none + between + korv_text << fine
                                                          << QString();
        // The flash read's failure is reported even though the OTP was blank.
        QTest::newRow("blank OTP, FW info read fails") << blank_otp << no_file(74) << false << 74 << true << 0
                                                       << QStringLiteral("before") << false << true << unreadable
                                                       << status << fw_failed;
        // With the service flag a blank OTP accepts the firmware found: its revision is taken and
        // FW_info is valid.
        QTest::newRow("blank OTP, service build") << blank_otp << korv_fw << true << 0 << true << 0
                                                  << QStringLiteral("1.0.0") << true << true << QString() << fine
                                                  << QString();
        // The service flag does not lift the check when the OTP names a product.
        QTest::newRow("service build, other product")
            << halk_otp << korv_fw << true << 0 << true << 140 << QStringLiteral("before") << false << false
            << mismatch + halk + between + korv_text << fine << QString();
    }

    void read_device_info()
    {
        QFETCH(Answer, otp);
        QFETCH(Answer, fw_info);
        QFETCH(bool, service);
        QFETCH(int, exit_code);
        QFETCH(bool, valid);
        QFETCH(int, type);
        QFETCH(QString, FW_revision);
        QFETCH(bool, FW_valid);
        QFETCH(bool, blank);
        QFETCH(QString, appended);
        QFETCH(DFU::FailureKind, kind);
        QFETCH(QString, failure);

        // The captured output is the OTP run's standard output; the firmware info run prints
        // nothing, so result.output is this text plus what read_identity appends.
        const QByteArray printed = fixture(QStringLiteral("upload-otp.stdout"));
        answer(QStringLiteral("otp"), otp, printed);
        answer(QStringLiteral("fw_info"), fw_info);

        DFU::DeviceItem item{QStringLiteral("3276365A3235")};
        DFU::DeviceInfo info;
        // Known starting values show which fields the read overwrites and which it leaves alone.
        info.FW_revision = QStringLiteral("before");
        info.type = Device::Korvath;
        LogCapture log;
        // The log is captured from here, so only this read's lines are checked.
        const DFU::CommandResult result = link_->read_identity(item, &info, service);

        QCOMPARE(result.exit_code, exit_code);
        QCOMPARE(result.failure.kind(), kind);
        QCOMPARE(result.failure.text(), failure);
        // Output is the runs' text followed by the appended verdict, byte for byte.
        QCOMPARE(result.output, QString::fromUtf8(printed) + appended);
        QCOMPARE(info.valid, valid);
        QCOMPARE(int(info.type), type);
        QCOMPARE(info.FW_revision, FW_revision);
        QCOMPARE(info.FW_info.valid, FW_valid);
        QCOMPARE(info.OTP_info.blank, blank);
        // Without the OTP area read, the flash is not read either.
        QCOMPARE(calls().size(), valid ? 2 : 1);

        const QStringList lines = log.lines();
        // A child's output is logged escaped.
        const QString blank_line = DFU::shown_device_lines(QString::fromUtf8(printed)) + QStringLiteral("OTP is blank.\n");
        // A blank OTP is reported once, in a single log line that joins the device output with
        // "OTP is blank.".
        QCOMPARE(lines.count(blank_line), blank ? 1 : 0);
        // When the OTP read failed, none of the later log lines are produced, so there is nothing
        // more to check.
        if (!valid)
            return;
        // The OTP record is logged once; its escaped form starts with a quote.
        QCOMPARE(log.lines_starting_with(QStringLiteral("\"OTP info:")).size(), 1);
        // A clean read logs the record and the firmware info as strings; a read with appended text
        // logs the whole output instead.
        if (appended.isEmpty()) {
            QVERIFY(lines.contains(QString(info)));
            QVERIFY(lines.contains(QString(info.FW_info)));
        } else {
            QVERIFY(lines.contains(DFU::shown_device_lines(result.output)));
        }
    }

    void upload_and_compare_data()
    {
        QTest::addColumn<bool>("image_exists");
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<Answer>("read_back");
        QTest::addColumn<DFU::Verification>("verification");
        QTest::addColumn<int>("runs");
        const auto matches = DFU::Verification::matches;
        const auto differs = DFU::Verification::differs;
        const auto read_failed = DFU::Verification::read_failed;

        // A 1000-byte image, so the read-back asks for 1000 bytes.
        const QByteArray image = Device::write_firmware_image(
            Device::write_FW_Info_block(halkora, QStringLiteral("M30"), QStringLiteral("3.2.0"), {}), 1000);
        // Flipping the lowest bit of the last byte and the top bit of the first checks both ends
        // of the comparison.
        QByteArray last_differs = image;
        last_differs[999] = char(image[999] ^ 0x01);
        QByteArray first_differs = image;
        first_differs[0] = char(image[0] ^ 0x80);

        // Without an image to measure, nothing is read.
        QTest::newRow("missing image") << false << QByteArray() << writes(image) << read_failed << 0;
        // An empty image is refused like a missing one: nothing to measure, so no run.
        QTest::newRow("empty image") << true << QByteArray() << writes(QByteArray()) << read_failed << 0;
        QTest::newRow("same bytes") << true << image << writes(image) << matches << 1;
        // A length difference of a single byte either way counts as a difference.
        QTest::newRow("one byte shorter") << true << image << writes(image.left(999)) << differs << 1;
        QTest::newRow("one byte longer") << true << image << writes(image + '\xff') << differs << 1;
        QTest::newRow("last byte different") << true << image << writes(last_differs) << differs << 1;
        QTest::newRow("first byte different") << true << image << writes(first_differs) << differs << 1;
        // A run that exits 0 but leaves no file is a read that happened, so the verdict is
        // differs, not read_failed.
        QTest::newRow("exit 0 without file") << true << image << no_file() << differs << 1;
        // A failed read says nothing about the flash, whatever it left behind.
        QTest::newRow("failed run leaves a good file") << true << image << writes(image, 74) << read_failed << 1;
    }

    void upload_and_compare()
    {
        QFETCH(bool, image_exists);
        QFETCH(QByteArray, image);
        QFETCH(Answer, read_back);
        QFETCH(DFU::Verification, verification);
        QFETCH(int, runs);
        const QString desired = work(Files::desired_FW_fileName_bin);
        // Left out for the "missing image" row, so read_back_and_compare finds no file.
        if (image_exists)
            QVERIFY(write_file(desired, image));
        answer(QStringLiteral("fw"), read_back);
        QCOMPARE(link_->read_back_and_compare(desired, work(Files::uploaded_FW_fileName_bin), QString(), {}),
                 verification);
        // Checks that a refused image never reaches the tool.
        QCOMPARE(calls().size(), runs);
    }

    void compare_files_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<bool>("equal");
        // The line that says where they part; empty when nothing is logged.
        QTest::addColumn<QString>("difference");
        // Large enough that the comparison reads several pieces.
        QByteArray large(200000, '\0');
        // A pattern that varies from byte to byte, so a comparison at the wrong offset shows up as
        // a difference.
        for (int i = 0; i < large.size(); ++i)
            large[i] = char(i * 7 + i / 251);
        QByteArray late_difference = large;
        // Offset 150001 is 0x249f1, which the expected line prints both ways.
        late_difference[150001] = char(large[150001] + 1);
        // The read-back keeps 70000 bytes with byte 5 changed: 1 changed byte plus the 200000 -
        // 70000 = 130000 missing bytes gives 130001 differing.
        QByteArray short_read = large.left(70000);
        short_read[5] = char(large[5] ^ 0x40);
        const QString parted = QStringLiteral("Read-back differs from the image: first difference at offset %1, "
                                              "%2 differing bytes; the image has %3 bytes, the read-back %4 bytes");
        // Two empty files do not count as equal, and nothing is logged for them.
        QTest::newRow("both empty") << QByteArray() << QByteArray() << false << QString();
        QTest::newRow("same large content") << large << large << true << QString();
        QTest::newRow("one byte changed in a later piece")
            << large << late_difference << false << parted.arg("0x249f1 (150001)").arg(1).arg(200000).arg(200000);
        QTest::newRow("read-back cut short, one early change")
            << large << short_read << false << parted.arg("0x5 (5)").arg(1 + 130000).arg(200000).arg(70000);
        // With an empty second file every byte of the first differs, starting at offset 0.
        QTest::newRow("second empty") << large << QByteArray() << false
                                      << parted.arg("0x0 (0)").arg(200000).arg(200000).arg(0);
    }

    void compare_files()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(bool, equal);
        QFETCH(QString, difference);
        QVERIFY(write_file(work(QStringLiteral("first.bin")), first));
        QVERIFY(write_file(work(QStringLiteral("second.bin")), second));
        LogCapture log;
        QCOMPARE(DFU::compare_FW_bin_files(work(QStringLiteral("first.bin")), work(QStringLiteral("second.bin"))),
                 equal);
        // At most one line is logged, and only when the files differ.
        QCOMPARE(log.lines(), difference.isEmpty() ? QStringList() : QStringList{difference});
    }

    void size_of_binary_file_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        // A missing file and a directory both give -1.
        QTest::newRow("missing") << QStringLiteral("missing.bin") << -1;
        QTest::newRow("empty") << QStringLiteral("empty.bin") << 0;
        QTest::newRow("1000 bytes") << QStringLiteral("image.bin") << 1000;
        QTest::newRow("directory") << QStringLiteral("folder") << -1;
    }

    void size_of_binary_file()
    {
        QFETCH(QString, name);
        QFETCH(int, size);
        QTemporaryDir dir;
        QVERIFY(write_file(dir.filePath(QStringLiteral("empty.bin")), QByteArray()));
        QVERIFY(write_file(dir.filePath(QStringLiteral("image.bin")), QByteArray(1000, 'x')));
        // A directory where a file is expected must not report a size.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        QCOMPARE(DFU::size_of_binary_file(dir.filePath(name)), size);
    }

    // A size beyond 32 bits must not wrap round into a plausible one.
    void files_beyond_2_GiB_are_refused()
    {
        // A private directory, so the 4 GiB file is removed with it.
        QTemporaryDir dir;
        const QString big = dir.filePath(QStringLiteral("big.bin"));
        {
            QFile file(big);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // (1 << 32) + 1000 keeps 1000 in its low 32 bits, so a size cut to 32 bits would
            // wrongly read as a valid 1000 bytes.
            if (!file.resize((qint64(1) << 32) + 1000))
                QSKIP("this file system cannot hold a sparse file of 4 GiB");
        }
        LogCapture log;
        QCOMPARE(DFU::size_of_binary_file(big), -1);
        // The comparison refuses the file too, even against itself.
        QVERIFY(!DFU::compare_FW_bin_files(big, big));
        QCOMPARE(link_->read_back_and_compare(big, work(Files::uploaded_FW_fileName_bin), QString(), {}),
                 DFU::Verification::read_failed);
        // The read-back is refused before any run of the tool.
        QCOMPARE(calls().size(), 0);
    }

    // dfu-util refuses to write over an existing file, so each read must start from no
    // file; and a run that writes nothing must never hand back what an earlier run left.
    void stale_files_data()
    {
        // True: each read writes new data; false: no read writes anything.
        QTest::addColumn<bool>("fresh");
        QTest::newRow("run writes fresh data") << true;
        QTest::newRow("run writes nothing") << false;
    }

    void stale_files()
    {
        QFETCH(bool, fresh);
        const QByteArray image = Device::write_firmware_image(
            Device::write_FW_Info_block(halkora, QStringLiteral("M30"), QStringLiteral("3.2.0"), {}), 1000);
        const QByteArray stale_fw = flash_start(korvath, QStringLiteral("Tor-20 main"), QStringLiteral("1.0.0"));
        // Stale korvath data is planted in every file the reads use, before any run.
        QVERIFY(write_file(work(Files::desired_FW_fileName_bin), image));
        QVERIFY(write_file(work(Files::uploaded_OTP_fileName_bin), otp_dump(korvath)));
        QVERIFY(write_file(work(Files::uploaded_FW_info_fileName_bin), stale_fw));
        QVERIFY(write_file(work(Files::uploaded_FW_fileName_bin), stale_fw.left(1000)));
        // Either fresh halkora data or no file at all.
        answer(QStringLiteral("otp"), fresh ? writes(otp_dump(halkora)) : no_file());
        // dfu-util writes the whole 2048-byte area it was asked for.
        answer(QStringLiteral("fw_info"), fresh ? writes(image.leftJustified(2048, char(0xFF))) : no_file());
        // The full read-back answers with the image itself, so a fresh run matches.
        answer(QStringLiteral("fw"), fresh ? writes(image) : no_file());

        DFU::DeviceItem item{QStringLiteral("3276365A3235")};
        DFU::DeviceInfo info;
        // The stale OTP file must not be taken as this read's data.
        const DFU::CommandResult read = link_->read_identity(item, &info, false);
        // When nothing is delivered, the read fails with missing data instead of handing back the
        // old file.
        QCOMPARE(read.failure.kind(), fresh ? DFU::FailureKind::none : DFU::FailureKind::missing_data);
        QCOMPARE(info.OTP_info.valid, fresh);
        // Type 0, not korvath's 3: the record starts from its defaults here and nothing stale is
        // read into it.
        QCOMPARE(int(info.type), fresh ? 140 : 0);
        QCOMPARE(info.FW_info.valid, fresh);
        QCOMPARE(info.FW_revision, fresh ? QStringLiteral("3.2.0") : QString());
        // Only a fresh read-back can match; the stale 1000 bytes are korvath data and must not be
        // compared.
        QCOMPARE(link_->read_back_and_compare(work(Files::desired_FW_fileName_bin),
                                              work(Files::uploaded_FW_fileName_bin), item.serial, {})
                     == DFU::Verification::matches,
                 fresh);
        // A missing OTP area ends the device read before the firmware info block is read.
        QCOMPARE(calls().size(), fresh ? 3 : 2);
    }

    // The carried image's info block, read from the unpacked file or straight from the
    // program's resources; an image without one reads as the invalid block.
    void read_carried_FW_Info_data()
    {
        // Paths starting with ":" are resources compiled into the program.
        QTest::addColumn<QString>("path"); // "W/": in the working directory
        QTest::addColumn<QByteArray>("bytes"); // written to `path` first, when not empty
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("revision");
        const QByteArray image = Device::write_firmware_image(
            Device::write_FW_Info_block(halkora, QStringLiteral("M30"), QStringLiteral("3.2.1"), {}), 4096);
        QTest::newRow("file") << "W/firmware.bin" << image << true << "3.2.1";
        // The resource's revision is set at build time through VANTREL_FW_REVISION.
        QTest::newRow("resource") << ":resources/firmware.bin" << QByteArray() << true << VANTREL_FW_REVISION;
        // An erased image has no info block: invalid, with an empty revision.
        QTest::newRow("erased image") << "W/firmware.bin" << QByteArray(4096, char(0xFF)) << false << "";
        // With no bytes nothing is written, so the file does not exist.
        QTest::newRow("missing file") << "W/firmware.bin" << QByteArray() << false << "";
        QTest::newRow("missing resource") << ":resources/no-such-firmware.bin" << QByteArray() << false << "";
    }

    void read_carried_FW_Info()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QFETCH(QString, revision);
        // "W/" becomes the real working directory before use.
        path.replace(QStringLiteral("W/"), work_.path() + QLatin1Char('/'));
        if (!bytes.isEmpty())
            QVERIFY(write_file(path, bytes));

        LogCapture log;
        const Device::FW_Info info = DFU::read_carried_FW_Info(path);
        QCOMPARE(info.valid, valid);
        QCOMPARE(info.revision, revision);
        // The product is checked only for valid rows, the only ones built from halkora.
        if (valid)
            QVERIFY(info.product == Device::make_ProductInfo(halkora));
        // Exactly one such line per read, with the path quoted after two spaces.
        QCOMPARE(log.lines_starting_with(QStringLiteral("Reading desired FW_Info from ")),
                 QStringList{QStringLiteral("Reading desired FW_Info from  \"%1\"").arg(path)});
    }

    // Nothing is kept between reads: a file changed since is read as it is now.
    void carried_FW_Info_is_read_afresh()
    {
        // The same path is written twice with different revisions.
        const QString path = work(Files::desired_FW_fileName_bin);
        auto image = [](QString const& revision) {
            return Device::write_firmware_image(
                Device::write_FW_Info_block(halkora, QStringLiteral("M30"), revision, {}), 4096);
        };
        QVERIFY(write_file(path, image(QStringLiteral("3.2.0"))));
        // The second read must see 9.9.9, proving that no earlier result is reused.
        QCOMPARE(DFU::read_carried_FW_Info(path).revision, QStringLiteral("3.2.0"));
        QVERIFY(write_file(path, image(QStringLiteral("9.9.9"))));
        QCOMPARE(DFU::read_carried_FW_Info(path).revision, QStringLiteral("9.9.9"));
    }
};

// No GUI application object is needed, since nothing here shows a window.
QTEST_GUILESS_MAIN(TestDeviceOperations)
#include "test_device_operations.moc"
