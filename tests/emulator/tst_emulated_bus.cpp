// Several emulated bootloaders on one bus, driven by the carried dfu-util: each at its own
// port, reachable by serial and port path even when serials are shared, and served at once.
#include "emulator_session.h"
#include "scenario_setup.h"
#include "usb_identity.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

using namespace Emulator;

namespace {

constexpr int dfu_util_run_timeout_ms = 120000;

struct Run {
    int exit_code = -1;
    QString out;
    QString err;
};

Run dfu_util(QStringList const& args)
{
    QProcess p;
    p.start(QStringLiteral(CARRIED_DFU_UTIL), args);
    Run r;
    if (!p.waitForFinished(dfu_util_run_timeout_ms)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exit_code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// "PATH SERIAL" of every bootloader dfu-util lists (its flash alternate setting, one per device).
QSet<QString> listed_devices()
{
    static const QRegularExpression line(
        QLatin1String(R"re(Found DFU: \[0483:df11\].* path="([^"]*)", alt=0, .* serial="([^"]*)")re"));
    QSet<QString> found;
    auto it = line.globalMatch(dfu_util({QStringLiteral("-d"), QStringLiteral("0483"), QStringLiteral("-l")}).out);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        found << m.captured(1) + QLatin1Char(' ') + m.captured(2);
    }
    return found;
}

QByteArray read_file(QString const& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray flash_of(StateFolder const& device, int size)
{
    return device.load_memory(stm32_dfuse_bootloader({}).alts[flash_alt].region).left(size);
}

struct Busy {
    qint64 start_us = 0;
    qint64 end_us = 0;
};

// When the device was busy with each of its writes, from the log beside its log.
std::vector<Busy> write_times(StateFolder const& device)
{
    std::vector<Busy> times;
    for (QString const& line : device.timed_log()) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() > 2 && parts[2] == QLatin1String("write"))
            times.push_back({parts[0].toLongLong(), parts[1].toLongLong()});
    }
    return times;
}

} // namespace

class TestEmulatedBus : public QObject {
    Q_OBJECT

    QTemporaryDir work_;

    void start(EmulatorSession& session, int devices, QStringList const& setup)
    {
        QString why;
        QVERIFY2(session.start_bus(devices, setup, &why), qPrintable(why));
    }

private slots:
    void initTestCase()
    {
        EmulatorSession probe;
        start(probe, 1, {});
        if (listed_devices().isEmpty())
            QSKIP("umockdev cannot emulate a USB device here");
    }

    // Every device at its own port, as dfu-util lists it, two of them under one serial;
    // one unplugged or swapped leaves the others as they are.
    void devices_are_listed_by_port_and_change_alone()
    {
        EmulatorSession session;
        start(session, 3, {});
        const QString shared = session.device(2).serial();
        QString error;
        QVERIFY(apply_scenario_setup(session.device(3), {"--serial", shared}, &error));
        // The serial is what the device presents when it is plugged in again.
        QVERIFY(apply_scenario_setup(session.device(3), {"--attached", "no"}, &error));
        QVERIFY(session.wait_for_log_of(3, QStringLiteral("detach"), 1));
        QTRY_COMPARE_WITH_TIMEOUT(listed_devices(), (QSet<QString>{"1-3.1 3276365A3235", "1-3.2 " + shared}),
                                  device_change_timeout_ms);
        QVERIFY(apply_scenario_setup(session.device(3), {"--attached", "yes"}, &error));
        QTRY_COMPARE_WITH_TIMEOUT(listed_devices(),
                                  (QSet<QString>{"1-3.1 3276365A3235", "1-3.2 " + shared, "1-3.3 " + shared}),
                                  device_change_timeout_ms);

        QVERIFY(stage_swap(session.device(1), {"--serial", "0033001F3438"}, &error));
        QTRY_COMPARE_WITH_TIMEOUT(listed_devices(),
                                  (QSet<QString>{"1-3.1 0033001F3438", "1-3.2 " + shared, "1-3.3 " + shared}),
                                  device_change_timeout_ms);
        QCOMPARE(session.device(2).log_lines_starting(QStringLiteral("detach")).size(), 0);
        QCOMPARE(session.device(3).log_lines_starting(QStringLiteral("detach")).size(), 1);
    }

    // Two devices under one serial: the serial alone names neither (dfu-util says so),
    // serial and port path name one, and a read and a download reach that one only.
    void shared_serial_and_port_reach_one_device()
    {
        EmulatorSession session;
        start(session, 3, {"--otp-product", "HALK", "--flash-product", "HALK", "--flash-revision", "3.1.0"});
        const QString shared = session.device(2).serial();
        QString error;
        QVERIFY(apply_scenario_setup(session.device(3), {"--serial", shared, "--flash-product", "HALK",
                                                         "--flash-revision", "3.0.7", "--attached", "no"},
                                     &error));
        QVERIFY(session.wait_for_log_of(3, QStringLiteral("detach"), 1));
        QVERIFY(apply_scenario_setup(session.device(3), {"--attached", "yes"}, &error));
        QVERIFY(session.wait_for_log_of(3, QStringLiteral("attach serial=") + shared, 1));
        const QByteArray flash3 = flash_of(session.device(3), 2048);
        QVERIFY(flash3 != flash_of(session.device(2), 2048));

        const QString info = work_.filePath(QStringLiteral("info.bin"));
        const Run ambiguous = dfu_util({"-d", "0483", "-S", shared, "-a", "0", "-s", "0x08000000:2048", "-U", info});
        QVERIFY(ambiguous.exit_code != 0);
        QVERIFY2(ambiguous.err.contains(QLatin1String("More than one DFU capable USB device found")),
                 qPrintable(ambiguous.err));
        QVERIFY(!QFile::exists(info));

        const Run read = dfu_util({"-d", "0483", "-S", shared, "-p", "1-3.3", "-a", "0", "-s", "0x08000000:2048", "-U", info});
        QVERIFY2(read.exit_code == 0, qPrintable(read.err));
        QCOMPARE(read_file(info), flash3);
        QVERIFY(session.device(2).log_lines_starting(QStringLiteral("read ")).isEmpty());

        const QByteArray image = read_file(QStringLiteral(CARRIED_FIRMWARE));
        const Run download = dfu_util({"-d", "0483", "-S", shared, "-p", "1-3.2", "-a", "0", "-s", "0x08000000:leave",
                                       "-D", QStringLiteral(CARRIED_FIRMWARE)});
        QVERIFY2(download.exit_code == 0, qPrintable(download.err));
        QCOMPARE(flash_of(session.device(2), image.size()), image);
        QCOMPARE(flash_of(session.device(3), 2048), flash3);
        for (QString const& kind : {QStringLiteral("erase "), QStringLiteral("write "), QStringLiteral("leave")})
            QVERIFY(session.device(3).log_lines_starting(kind).isEmpty());
        QCOMPARE(session.device(3).log_lines_starting(QStringLiteral("read ")).size(), 1);
    }

    // Downloads to four devices at once: each held at its second block until all four are
    // there, then let go together. The device spends its time in its status answers, so
    // the four are served at once: writes of different devices overlap in the devices'
    // own stamps, while each device's writes follow one another as dfu-util waits as
    // asked. Every flash then holds the image.
    void downloads_to_four_devices_overlap()
    {
        constexpr int devices = 4;
        EmulatorSession session;
        start(session, devices,
              {"--otp-product", "HALK", "--timing", "stm32f4", "--fault", "slow-write-ms=100", "--fault",
               "hold-at-block=1"});
        // Each writer is started once the one before has begun to erase: umockdev names a
        // program's uevent listener after its descriptor number, so two libusb start-ups
        // at the same moment may collide (see README), which is not what is tested here.
        std::vector<std::unique_ptr<QProcess>> writers;
        for (int port = 1; port <= devices; ++port) {
            writers.push_back(std::make_unique<QProcess>());
            writers.back()->start(QStringLiteral(CARRIED_DFU_UTIL),
                                  {"-d", "0483", "-S", session.device(port).serial(), "-p", hub_port_path(port), "-a", "0",
                                   "-s", "0x08000000:leave", "-D", QStringLiteral(CARRIED_FIRMWARE)});
            QVERIFY(session.wait_for_log_of(port, QStringLiteral("erase "), 1));
        }
        for (int port = 1; port <= devices; ++port)
            QVERIFY(session.wait_for_log_of(port, QStringLiteral("hold at "), 1));
        for (int port = 1; port <= devices; ++port)
            session.device(port).set_released(true);
        for (auto& writer : writers) {
            QVERIFY(writer->waitForFinished(dfu_util_run_timeout_ms));
            QVERIFY2(writer->exitStatus() == QProcess::NormalExit && writer->exitCode() == 0,
                     writer->readAllStandardError().constData());
        }

        const QByteArray image = read_file(QStringLiteral(CARRIED_FIRMWARE));
        std::vector<std::vector<Busy>> writes;
        for (int port = 1; port <= devices; ++port) {
            QCOMPARE(flash_of(session.device(port), image.size()), image);
            writes.push_back(write_times(session.device(port)));
            QCOMPARE(int(writes.back().size()), image.size() / 2048);
            for (size_t i = 1; i < writes.back().size(); ++i)
                QVERIFY(writes.back()[i].start_us >= writes.back()[i - 1].end_us);
        }
        int overlaps = 0;
        for (size_t a = 0; a < writes.size(); ++a)
            for (size_t b = a + 1; b < writes.size(); ++b)
                for (Busy const& x : writes[a])
                    for (Busy const& y : writes[b])
                        overlaps += x.start_us < y.end_us && y.start_us < x.end_us;
        QVERIFY2(overlaps > 0, "the devices' writes followed one another: the bus served one device at a time");
    }
};

QTEST_GUILESS_MAIN(TestEmulatedBus)
#include "tst_emulated_bus.moc"
