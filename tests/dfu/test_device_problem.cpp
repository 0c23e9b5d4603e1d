// A device that dfu-util sees but cannot use: its standard error diagnosed, and the scan that reports it.
#include "dfu/command.h"
#include "dfu/device_problem.h"
#include "dfu/dfu_util_link.h"
#include "dfu/scan.h"
#include "log_capture.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString access_line =
    QStringLiteral("dfu-util: Cannot open DFU device 0483:df11 found on devnum 5 (LIBUSB_ERROR_ACCESS)\n");
const QString busy_line =
    QStringLiteral("dfu-util: Cannot open DFU device 0483:df11 found on devnum 5 (LIBUSB_ERROR_BUSY)\n");
// dfu-util -d 0483 probes DFU devices of every vendor: this one is not ours.
const QString stranger_access_line =
    QStringLiteral("dfu-util: Cannot open DFU device 1209:70b1 found on devnum 7 (LIBUSB_ERROR_ACCESS)\n");

} // namespace

class TestDeviceProblem : public QObject {
    Q_OBJECT

    QTemporaryDir work_;
    // A link that has scanned nothing yet, for every case: what a scan logs depends on
    // what the link's scans before it logged.
    std::unique_ptr<DFU::DfuUtilLink> link_;

    // The listing prints `errors` on standard error and nothing else.
    void list_prints_errors(QString const& errors)
    {
        link_->commands()[DFU::list] = {QStringLiteral("/bin/sh"),
                                        {QStringLiteral("-c"), QStringLiteral("printf '%s' \"$0\" >&2"), errors}};
    }

private slots:
    void initTestCase() { QVERIFY(work_.isValid()); }
    void init() { link_ = std::make_unique<DFU::DfuUtilLink>(QString(), work_.path()); }
    void cleanup() { link_.reset(); }

    void diagnose_data()
    {
        QTest::addColumn<QString>("errors");
        QTest::addColumn<int>("problem");
        const int no_access = int(DFU::DeviceProblem::no_access);
        const int busy = int(DFU::DeviceProblem::busy);
        const int none = int(DFU::DeviceProblem::none);
        QTest::newRow("access") << access_line << no_access;
        QTest::newRow("busy") << busy_line << busy;
        QTest::newRow("claim busy") << "dfu-util: Cannot claim interface - LIBUSB_ERROR_BUSY\n" << busy;
        // Of two devices, the one the user can fix with the rule is named first.
        QTest::newRow("busy and access") << busy_line + access_line << no_access;
        QTest::newRow("none") << QString() << none;
        QTest::newRow("OTP read warnings")
            << "dfu-util: Non-valid multiplier ' ', assuming bytes\ndfu-util: Non-valid multiplier ' ', assuming bytes\n"
            << none;
        QTest::newRow("no device") << "dfu-util: No DFU capable USB device available\n" << none;
        QTest::newRow("error name without the complaint") << "LIBUSB_ERROR_ACCESS\n" << none;
        QTest::newRow("another vendor's device") << stranger_access_line << none;
        QTest::newRow("another product of the same vendor")
            << "dfu-util: Cannot open DFU device 0483:df12 found on devnum 6 (LIBUSB_ERROR_ACCESS)\n" << none;
        QTest::newRow("ours busy beside a stranger without access") << stranger_access_line + busy_line << busy;
        QTest::newRow("ours in capitals")
            << "dfu-util: Cannot open DFU device 0483:DF11 found on devnum 5 (LIBUSB_ERROR_ACCESS)\n" << no_access;
        QTest::newRow("a complaint without the device's ids")
            << "dfu-util: Cannot open DFU device (LIBUSB_ERROR_ACCESS)\n" << none;
    }

    void diagnose()
    {
        QFETCH(QString, errors);
        QFETCH(int, problem);
        QCOMPARE(int(DFU::diagnose_errors(errors)), problem);
    }

    // The scan reports the problem while it lasts and logs it once, with the word the
    // user searches for; a usable device clears it.
    void scan_reports_and_logs_once()
    {
        LogCapture log;
        list_prints_errors(access_line);
        QCOMPARE(link_->scan().problem, DFU::DeviceProblem::no_access);
        QCOMPARE(link_->scan().problem, DFU::DeviceProblem::no_access);
        QStringList lines = log.lines();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].contains(QLatin1String("permission")), qPrintable(lines[0]));
        QVERIFY(lines[0].contains(QLatin1String("70-vantrel-dfu.rules")));

        list_prints_errors(busy_line);
        QCOMPARE(link_->scan().problem, DFU::DeviceProblem::busy);
        list_prints_errors(QString());
        QCOMPARE(link_->scan().problem, DFU::DeviceProblem::none);
        lines = log.lines();
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[1].contains(QLatin1String("another program")), qPrintable(lines[1]));
    }

    // Another vendor's device that cannot be opened is no problem of ours: it is logged
    // at debug level, once while it stays, and never told as ours.
    void stranger_is_logged_at_debug_level_only()
    {
        LogCapture log;
        list_prints_errors(stranger_access_line);
        QCOMPARE(link_->scan().problem, DFU::DeviceProblem::none);
        QCOMPARE(link_->scan().problem, DFU::DeviceProblem::none);
        const QList<LogCapture::Entry> entries = log.entries();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].type, QtDebugMsg);
        QVERIFY2(entries[0].text.contains(QLatin1String("1209:70b1")), qPrintable(entries[0].text));
        QVERIFY(!entries[0].text.contains(QLatin1String("70-vantrel-dfu.rules")));
        list_prints_errors(QString());
        QCOMPARE(link_->scan().problem, DFU::DeviceProblem::none);
    }
};

QTEST_GUILESS_MAIN(TestDeviceProblem)
#include "test_device_problem.moc"
