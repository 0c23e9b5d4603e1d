// What the simulated dfu-util answers, per command and prepared configuration, through the system's runner.
#include "device/fw_info.h"
#include "device/otp_info.h"
#include "device/product.h"
#include "dfu/command.h"
#include "dfu/dfu_util.h"
#include "dfu/dfu_util_link.h"
#include "dfu/dfu_util_parser.h"
#include "simulator/simulator.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// What a command is expected to leave: the output or the file it writes.
enum class Expect {
    // The order of these values matters: check() treats otp_carried to otp_unknown_code and
    // info_older to info_other as ranges to pick the parser, so each group must stay contiguous.
    nothing,          // no output file
    empty_file,       // an output file of 0 bytes (a read that failed after creating it)
    version_text,     // standard output is the carried dfu-util's -V text
    not_listed,       // the listing shows no bootloader
    listed_once,      // one bootloader: four alternate settings, one serial
    listed_twice,     // two bootloaders with different serials
    otp_carried,      // OTP record of the carried image's product
    otp_other,        // OTP record of another listed product
    otp_blank,        // erased OTP area
    otp_unknown_code, // OTP record with a code the catalogue lacks
    info_older,       // info block: carried product, another revision
    info_carried,     // info block: carried product and revision
    info_other,       // info block of another product
    info_erased,      // erased flash, no info block
    flash_carried,    // the carried image, byte for byte
};

// A file that cannot be opened gives an empty array, the same as an empty file; check() therefore
// tests QFile::exists on its own.
QByteArray read_file(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// serials and alts are collected in listing order and stay index-aligned, one entry per matching
// line; well_formed turns false on any "Found DFU" line that fails the format.
struct Listing {
    QStringList serials;
    QList<int> alts;
    bool well_formed = true;
};

// The bootloader lines of a listing, each checked against dfu-util 0.11's format, which is
// stricter than what the system's parser needs.
Listing parse_listing(QString const& output)
{
    // Accepts only vendor 0483:df11 with ver=2200, cfg 1, intf 0, a path such as "1-1" or "1-1.2",
    // a one-digit alt (group 2; group 1 is the optional path part), an address of eight uppercase
    // hex digits and a 12-digit uppercase hex serial (group 3). Static, so it is compiled once.
    static const QRegularExpression line(QString::fromLatin1(
        R"re(^Found DFU: \[0483:df11\] ver=2200, devnum=\d+, cfg=1, intf=0, path="\d+-\d+(\.\d+)*", )re"
        R"re(alt=(\d), name="@[^"/]+/0x[0-9A-F]{8}/[^"]+", serial="([0-9A-F]{12})"$)re"));
    Listing listing;
    for (QString const& text : output.split(QLatin1Char('\n'))) {
        // Banner lines, warnings and "Found Runtime" lines are skipped without touching
        // well_formed; only "Found DFU" lines must match.
        if (!text.startsWith(QLatin1String("Found DFU")))
            continue;
        const auto match = line.match(text);
        if (!match.hasMatch()) {
            qWarning() << "listing line not in dfu-util's format:" << text;
            listing.well_formed = false;
            continue;
        }
        listing.alts << match.captured(2).toInt();
        listing.serials << match.captured(3);
    }
    return listing;
}

// Gives the first listed serial, or an empty string when the listing has no bootloader, which
// download() treats as failure.
QString serial_of(QString const& output)
{
    const Listing listing = parse_listing(output);
    return listing.serials.isEmpty() ? QString() : listing.serials.first();
}

// exit_code is -1 when the process did not end normally (see run_script).
struct Run {
    int exit_code;
    QByteArray out;
    QByteArray err;
};

} // namespace

Q_DECLARE_METATYPE(Expect)
Q_DECLARE_METATYPE(DFU::CmdID)

class TestSimulatedDfuUtil : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> state;
    // state and work are made afresh in init() for every test function and data row, so each case
    // starts with an empty simulator state folder and an empty work folder.
    std::unique_ptr<QTemporaryDir> work;
    // Every command runs the simulator script, with fast progress; made afresh for every case.
    std::unique_ptr<DFU::DfuUtilLink> link;
    // Read once in initTestCase; carried is its parsed info block, against which every product and
    // revision comparison is made.
    QByteArray carried_image;
    Device::FW_Info carried;

    // Every upload writes to this one name; the simulator refuses to overwrite a file (see
    // upload_never_overwrites), so tests that upload more than once remove it in between.
    QString out_path() const { return work->filePath(QStringLiteral("read.bin")); }

    // Adds the arguments the command table leaves to the caller. length is used only by upload_FW,
    // e.g. length 49152 gives "-s 0x08000000:49152 -U <out>"; upload_FW_info gets just the output
    // path because the table already fixes its range.
    QStringList extra_for(DFU::CmdID command, int length) const
    {
        switch (command) {
        case DFU::upload_OTP:
        case DFU::upload_FW_info:
            return {out_path()};
        case DFU::upload_FW:
            return {QStringLiteral("-s"), QStringLiteral("0x08000000:%1").arg(length), QStringLiteral("-U"), out_path()};
        case DFU::download_FW:
            return {QStringLiteral(CARRIED_DIR "/firmware.bin")};
        default:
            return {};
        }
    }

    // Runs the rewritten command directly, for what the runner does not keep: standard error.
    Run run_script(DFU::CmdID command, QStringList const& extra)
    {
        // Starts the table's program with its arguments plus extra, bypassing the runner, and
        // waits with no time limit; a process that crashes reports -1.
        QProcess process;
        DFU::Command const& row = link->commands().at(command);
        process.start(row.program, row.args + extra);
        process.waitForFinished(-1);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardOutput(), process.readAllStandardError()};
    }

    void check(Expect expect, QString const& output, QString const& path, int length);

private slots:
    void initTestCase();
    void init();
    void command_data();
    void command();
    void download_data();
    void download();
    void upload_never_overwrites_data();
    void upload_never_overwrites();
    void serial_selects_the_device_data();
    void serial_selects_the_device();
    void unknown_configuration_fails_and_keeps_state();
    void help_names_the_state_folder();
};

void TestSimulatedDfuUtil::initTestCase()
{
    // Runs once, before any data function, so carried_image is known when command_data() turns the
    // image marker into a length.
    carried_image = read_file(QStringLiteral(CARRIED_DIR "/firmware.bin"));
    carried = Device::make_FW_Info(carried_image);
    // If this check fails, no test runs, since every info comparison relies on carried.
    QVERIFY2(carried.valid, "the carried image holds no info block");
}

void TestSimulatedDfuUtil::init()
{
    state = std::make_unique<QTemporaryDir>();
    work = std::make_unique<QTemporaryDir>();
    QVERIFY(state->isValid() && work->isValid());
    // Set before make_link and before any script runs, so the simulator keeps its state in this
    // case's own folder.
    qputenv("VANTREL_SIMULATOR_STATE_DIR", state->path().toLocal8Bit());
    link = simulator::make_link(simulator::fast_progress, work->path());
}

void TestSimulatedDfuUtil::check(Expect expect, QString const& output, QString const& path, int length)
{
    // Only a non-empty path that exists counts as written; listing checks pass an empty path and
    // then read nothing.
    const bool written = !path.isEmpty() && QFile::exists(path);
    const QByteArray bytes = written ? read_file(path) : QByteArray();
    // Parsed for every expectation; an empty output (as in the file checks) yields no lines and
    // stays well formed.
    const Listing listing = parse_listing(output);
    QVERIFY(listing.well_formed);
    // The order dfu-util lists one bootloader's alternate settings in.
    const QList<int> alts{3, 2, 1, 0};
    Device::OTP_Info otp;
    Device::FW_Info info;
    // The range tests rely on the enum's order; bytes of an absent file parse as an empty array.
    if (expect >= Expect::otp_carried && expect <= Expect::otp_unknown_code)
        otp = Device::make_OTP_Info(bytes);
    if (expect >= Expect::info_older && expect <= Expect::info_other)
        info = Device::make_FW_Info(bytes);

    switch (expect) {
    case Expect::nothing:
        QVERIFY(!written);
        break;
    case Expect::empty_file:
        QVERIFY(written);
        QCOMPARE(bytes.size(), 0);
        break;
    case Expect::version_text:
        QCOMPARE(output, DFU::dfu_util::expected_output_of_execution_test);
        break;
    case Expect::not_listed:
        QVERIFY(listing.serials.isEmpty());
        QCOMPARE(DfuUtilParser(output).status, DfuUtilParser::no_dfu_device);
        break;
    case Expect::listed_once:
        QCOMPARE(listing.alts, alts);
        // With four alts in total and four lines carrying the first serial, every line belongs to
        // one device.
        QCOMPARE(listing.serials.count(listing.serials.first()), 4);
        QCOMPARE(DfuUtilParser(output).status, DfuUtilParser::one_dfu_device);
        break;
    case Expect::listed_twice:
        QCOMPARE(DfuUtilParser(output).status, DfuUtilParser::multiple_dfu_devices);
        QCOMPARE(listing.alts, alts + alts);
        QCOMPARE(listing.serials.count(listing.serials.first()), 4);
        QCOMPARE(listing.serials.count(listing.serials.last()), 4);
        QVERIFY(listing.serials.first() != listing.serials.last());
        break;
    case Expect::otp_carried:
    case Expect::otp_other:
        // 512 bytes is the OTP range the upload_OTP command asks for (0x1FFF7800:512).
        QCOMPARE(bytes.size(), 512);
        QVERIFY(otp.valid);
        // The product type must equal the carried one for otp_carried and differ from it for
        // otp_other.
        QCOMPARE(otp.product.type == carried.product.type, expect == Expect::otp_carried);
        break;
    case Expect::otp_blank:
        QCOMPARE(bytes.size(), 512);
        QVERIFY(otp.blank);
        break;
    case Expect::otp_unknown_code:
        QVERIFY(!otp.valid && !otp.blank);
        // The raw code is cast to unsigned char before lookup; the catalogue must map it to
        // Unknown.
        QCOMPARE(Device::to_Type(static_cast<unsigned char>(otp.product.raw_type)), Device::Unknown);
        break;
    case Expect::info_older:
    case Expect::info_carried:
    case Expect::info_other:
        QCOMPARE(bytes.size(), length);
        QVERIFY(info.valid);
        // older and carried must share the carried product, other must not; other still has to be
        // a product the catalogue knows.
        QCOMPARE(info.product == carried.product, expect != Expect::info_other);
        if (expect == Expect::info_other)
            QVERIFY(Device::is_known(info.product.type));
        else
            QCOMPARE(info.revision == carried.revision, expect == Expect::info_carried);
        break;
    case Expect::info_erased:
        // Erased flash reads back as length bytes of 0xFF, e.g. 2048 of them for an info read.
        QCOMPARE(bytes, QByteArray(length, char(0xFF)));
        break;
    case Expect::flash_carried:
        QCOMPARE(bytes, carried_image);
        break;
    }
}

void TestSimulatedDfuUtil::command_data()
{
    QTest::addColumn<QString>("config"); // empty: the state folder starts empty
    QTest::addColumn<DFU::CmdID>("command");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("exit_code");
    QTest::addColumn<Expect>("expect");

    // Marker for the read-back row; the loop replaces it with carried_image.size().
    const int image = -1; // the carried image's length
    struct Row {
        const char* name;
        const char* config;
        DFU::CmdID command;
        int length;
        int exit_code;
        Expect expect;
    };
    // Exit code 74 marks dfu-util's device failures; an empty config means the simulator keeps its
    // default state. In "otp-read-fails: OTP" the command fails yet leaves an empty file behind.
    const Row rows[] = {
        {"version", "", DFU::version, 0, 0, Expect::version_text},
        {"no state: one device", "", DFU::list, 0, 0, Expect::listed_once},
        {"no state: carried product", "", DFU::upload_OTP, 0, 0, Expect::otp_carried},
        {"no state: older revision", "", DFU::upload_FW_info, 2048, 0, Expect::info_older},
        {"older-revision", "older-revision", DFU::upload_FW_info, 2048, 0, Expect::info_older},
        {"carried-revision: info", "carried-revision", DFU::upload_FW_info, 2048, 0, Expect::info_carried},
        {"carried-revision: read-back", "carried-revision", DFU::upload_FW, image, 0, Expect::flash_carried},
        {"other-product: OTP", "other-product", DFU::upload_OTP, 0, 0, Expect::otp_other},
        {"other-product: info", "other-product", DFU::upload_FW_info, 2048, 0, Expect::info_other},
        {"blank-otp: OTP", "blank-otp", DFU::upload_OTP, 0, 0, Expect::otp_blank},
        {"blank-otp: erased flash", "blank-otp", DFU::upload_FW_info, 2048, 0, Expect::info_erased},
        {"unknown-product-code", "unknown-product-code", DFU::upload_OTP, 0, 0, Expect::otp_unknown_code},
        {"firmware-of-other-product: OTP", "firmware-of-other-product", DFU::upload_OTP, 0, 0, Expect::otp_carried},
        {"firmware-of-other-product: info", "firmware-of-other-product", DFU::upload_FW_info, 2048, 0,
         Expect::info_other},
        {"no-device: listing", "no-device", DFU::list, 0, 0, Expect::not_listed},
        {"no-device: OTP", "no-device", DFU::upload_OTP, 0, 74, Expect::nothing},
        {"no-device: info", "no-device", DFU::upload_FW_info, 2048, 74, Expect::nothing},
        {"no-device: download", "no-device", DFU::download_FW, 0, 74, Expect::nothing},
        {"two-devices: listing", "two-devices", DFU::list, 0, 0, Expect::listed_twice},
        {"two-devices: OTP", "two-devices", DFU::upload_OTP, 0, 74, Expect::nothing},
        {"two-devices: download", "two-devices", DFU::download_FW, 0, 74, Expect::nothing},
        {"otp-read-fails: listed", "otp-read-fails", DFU::list, 0, 0, Expect::listed_once},
        {"otp-read-fails: OTP", "otp-read-fails", DFU::upload_OTP, 0, 74, Expect::empty_file},
        {"otp-read-fails: info", "otp-read-fails", DFU::upload_FW_info, 2048, 0, Expect::info_older},
    };
    for (Row const& row : rows)
        QTest::newRow(row.name) << QString::fromLatin1(row.config) << row.command
                                << (row.length == image ? carried_image.size() : row.length) << row.exit_code
                                << row.expect;
}

void TestSimulatedDfuUtil::command()
{
    QFETCH(QString, config);
    QFETCH(DFU::CmdID, command);
    QFETCH(int, length);
    QFETCH(int, exit_code);
    QFETCH(Expect, expect);

    // The set-up must succeed before the command runs; a failure ends this row.
    if (!config.isEmpty())
        QCOMPARE(simulator::sim_setup_prepared_config(config), 0);
    const DFU::CommandResult result = link->run_command(command, extra_for(command, length));
    QCOMPARE(result.exit_code, exit_code);
    // Like dfu-util, every command prints its version banner first.
    QVERIFY(result.output.startsWith(DFU::dfu_util::expected_output_of_execution_test));
    // out_path is passed even for commands that write no file; for Expect::nothing this verifies
    // no file appeared.
    check(expect, result.output, out_path(), length);
}

void TestSimulatedDfuUtil::download_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<int>("exit_code");
    QTest::addColumn<int>("listings_absent");
    QTest::addColumn<Expect>("info_after");
    QTest::addColumn<bool>("read_back_matches");

    QTest::newRow("older-revision") << "older-revision" << 0 << 2 << Expect::info_carried << true;
    QTest::newRow("read-back-differs") << "read-back-differs" << 0 << 2 << Expect::info_carried << false;
    // The device resets before its last status answer: dfu-util fails, yet the image is written.
    QTest::newRow("leave-error") << "leave-error" << 74 << 2 << Expect::info_carried << true;
    // A failed write leaves the device in DFU mode with erased flash.
    QTest::newRow("write-error") << "write-error" << 74 << 0 << Expect::info_erased << false;
}

void TestSimulatedDfuUtil::download()
{
    QFETCH(QString, config);
    QFETCH(int, exit_code);
    QFETCH(int, listings_absent);
    QFETCH(Expect, info_after);
    QFETCH(bool, read_back_matches);

    QCOMPARE(simulator::sim_setup_prepared_config(config), 0);
    // The serial before the download, to confirm afterwards that the same device came back.
    const QString serial = serial_of(link->run_command(DFU::list, {}).output);
    QVERIFY(!serial.isEmpty());

    QCOMPARE(link->run_command(DFU::download_FW, extra_for(DFU::download_FW, 0)).exit_code, exit_code);
    // listings_absent is how many listings right after the download show no bootloader; a failed
    // write leaves the device listed, hence 0.
    for (int i = 0; i < listings_absent; ++i)
        QVERIFY(parse_listing(link->run_command(DFU::list, {}).output).serials.isEmpty());
    const QString listing = link->run_command(DFU::list, {}).output;
    check(Expect::listed_once, listing, QString(), 0);
    QCOMPARE(serial_of(listing), serial);

    // The length argument is ignored for upload_FW_info; check() then expects 2048 bytes.
    QCOMPARE(link->run_command(DFU::upload_FW_info, extra_for(DFU::upload_FW_info, 0)).exit_code, 0);
    check(info_after, QString(), out_path(), 2048);
    // Removed so the full read-back that follows is not refused for an existing file.
    QFile::remove(out_path());
    QCOMPARE(link->run_command(DFU::upload_FW, extra_for(DFU::upload_FW, carried_image.size())).exit_code, 0);
    const QByteArray read_back = read_file(out_path());
    QCOMPARE(read_back.size(), carried_image.size());
    // read-back-differs returns bytes of the right size that do not match the image.
    QCOMPARE(read_back == carried_image, read_back_matches);
}

void TestSimulatedDfuUtil::upload_never_overwrites_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<int>("exit_code");
    QTest::addColumn<QString>("message");

    // %1 is replaced by the output path in the test; 73 is the simulator's exit code for a refused
    // file, 74 for a missing device.
    QTest::newRow("device present") << "older-revision" << 73 << "Cannot open file %1 for writing: File exists";
    // dfu-util opens the device before the file.
    QTest::newRow("no device") << "no-device" << 74 << "No DFU capable USB device available";
}

void TestSimulatedDfuUtil::upload_never_overwrites()
{
    QFETCH(QString, config);
    QFETCH(int, exit_code);
    QFETCH(QString, message);

    QCOMPARE(simulator::sim_setup_prepared_config(config), 0);
    QFile existing(out_path());
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    existing.close();

    // Run directly, because the message is on standard error, which the runner does not keep.
    const Run run = run_script(DFU::upload_OTP, {out_path()});
    QCOMPARE(run.exit_code, exit_code);
    QVERIFY2(run.err.contains(message.replace(QLatin1String("%1"), out_path()).toUtf8()), run.err.constData());
    // The earlier content must survive untouched in both rows.
    QCOMPARE(read_file(out_path()), QByteArray("keep me"));
}

// -S as dfu-util takes it: only a device with that serial is used; none is an error.
void TestSimulatedDfuUtil::serial_selects_the_device_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<int>("exit_code");

    // Each row pairs a prepared configuration with a serial; the exit code tells whether a device
    // with that serial should be found.
    QTest::newRow("its own serial") << "older-revision" << "3276365D3133" << 0;
    QTest::newRow("one of two devices") << "two-devices" << "2059386B4E31" << 0;
    QTest::newRow("no device with that serial") << "older-revision" << "2059386B4E31" << 74;
}

void TestSimulatedDfuUtil::serial_selects_the_device()
{
    QFETCH(QString, config);
    QFETCH(QString, serial);
    QFETCH(int, exit_code);

    QCOMPARE(simulator::sim_setup_prepared_config(config), 0);
    // Both an upload and a download run per row; the output file is removed first so the upload is
    // not refused for an existing file.
    for (DFU::CmdID command : {DFU::upload_OTP, DFU::download_FW}) {
        QFile::remove(out_path());
        const QStringList extra = command == DFU::download_FW ? QStringList{QStringLiteral(CARRIED_DIR "/firmware.bin")} : QStringList{out_path()};
        const Run run = run_script(command, extra + QStringList{QStringLiteral("-S"), serial});
        QCOMPARE(run.exit_code, exit_code);
        if (exit_code != 0)
            QVERIFY2(run.err.contains("No DFU capable USB device available"), run.err.constData());
    }
    // The simulator's log lies in the state folder; a "download-start <serial>" line shows that a
    // download began on that device.
    const QByteArray log = read_file(qEnvironmentVariable("VANTREL_SIMULATOR_STATE_DIR") + QStringLiteral("/log"));
    QCOMPARE(log.contains("download-start " + serial.toLatin1()), exit_code == 0);
}

void TestSimulatedDfuUtil::unknown_configuration_fails_and_keeps_state()
{
    QCOMPARE(simulator::sim_setup_prepared_config(QStringLiteral("two-devices")), 0);
    // An unknown name passed straight to the script must fail and name the rejected configuration
    // in quotes together with a valid one.
    const Run run = run_script(DFU::setup_prepared_config, {QStringLiteral("no-such-config")});
    QVERIFY(run.exit_code != 0);
    QVERIFY2(run.err.contains("\"no-such-config\"") && run.err.contains("older-revision"), run.err.constData());
    QVERIFY(simulator::sim_setup_prepared_config(QStringLiteral("no-such-config")) != 0);
    // The two-devices state set up first is still in effect after both failed attempts.
    check(Expect::listed_twice, link->run_command(DFU::list, {}).output, QString(), 0);
}

void TestSimulatedDfuUtil::help_names_the_state_folder()
{
    // The help text must name the state folder that init() set in the environment.
    const Run run = run_script(DFU::setup_prepared_config, {QStringLiteral("help")});
    QCOMPARE(run.exit_code, 0);
    QVERIFY2(run.out.contains(state->path().toLocal8Bit()), run.out.constData());
}

QTEST_GUILESS_MAIN(TestSimulatedDfuUtil)
#include "test_simulated_dfu_util.moc"
