// A device that dfu-util sees but cannot use: its standard error diagnosed, and the scan that reports it.
#include "dfu/command.h"
#include "dfu/device_problem.h"
#include "dfu/scan.h"
#include "log_capture.h"

#include <QtTest>

namespace {

const QString access_line =
    QStringLiteral("dfu-util: Cannot open DFU device 0483:df11 found on devnum 5 (LIBUSB_ERROR_ACCESS)\n");
const QString busy_line =
    QStringLiteral("dfu-util: Cannot open DFU device 0483:df11 found on devnum 5 (LIBUSB_ERROR_BUSY)\n");

} // namespace

class TestDeviceProblem : public QObject {
    Q_OBJECT

    std::map<DFU::CmdID, DFU::Command> saved_commands_;

    // The listing prints `errors` on standard error and nothing else.
    void list_prints_errors(QString const& errors)
    {
        DFU::commands[DFU::list] = {QStringLiteral("/bin/sh"),
                                    {QStringLiteral("-c"), QStringLiteral("printf '%s' \"$0\" >&2"), errors}};
    }

private slots:
    void initTestCase() { saved_commands_ = DFU::commands; }
    void cleanup() { DFU::commands = saved_commands_; }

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
        QCOMPARE(DFU::make_scan().problem, DFU::DeviceProblem::no_access);
        QCOMPARE(DFU::make_scan().problem, DFU::DeviceProblem::no_access);
        QStringList lines = log.lines();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].contains(QLatin1String("permission")), qPrintable(lines[0]));
        QVERIFY(lines[0].contains(QLatin1String("70-vantrel-dfu.rules")));

        list_prints_errors(busy_line);
        QCOMPARE(DFU::make_scan().problem, DFU::DeviceProblem::busy);
        list_prints_errors(QString());
        QCOMPARE(DFU::make_scan().problem, DFU::DeviceProblem::none);
        lines = log.lines();
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[1].contains(QLatin1String("another program")), qPrintable(lines[1]));
    }
};

QTEST_GUILESS_MAIN(TestDeviceProblem)
#include "test_device_problem.moc"
