// The USB hotplug monitor: events from the emulated bus (plug, unplug, change), malformed messages survived, and no promise where no udev runs.
#include "hotplug/usb_hotplug_monitor.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Bounds on hanging, not speed figures.
constexpr int event_timeout_ms = 10000;
constexpr int child_timeout_ms = 60000;

// Set in the copy of this test that runs on the emulated bus: the device's state folder.
const char* const state_variable = "VANTREL_TEST_HOTPLUG_STATE_DIR";

// Sends `message` as one datagram to every uevent socket of the emulated bus (umockdev
// serves each udev monitor through a socket named event<N> in its folder), as any local
// process could send one to a monitor's netlink socket; the number of sockets reached.
int send_to_monitors(QByteArray const& message)
{
    const QDir folder(qEnvironmentVariable("UMOCKDEV_DIR"));
    int reached = 0;
    for (QString const& name : folder.entryList({QStringLiteral("event*")}, QDir::System)) {
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= int(sizeof address.sun_path))
            continue;
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
        if (fd < 0)
            continue;
        if (::sendto(fd, message.constData(), std::size_t(message.size()), 0, reinterpret_cast<sockaddr*>(&address),
                     sizeof address)
            == message.size())
            ++reached;
        ::close(fd);
    }
    return reached;
}

// The device's state folder in the copy of this test that runs on the emulated bus; empty elsewhere.
QString emulated_state()
{
    return QFile::decodeName(qgetenv(state_variable));
}

QStringList emulator_log(QString const& state)
{
    QProcess process;
    process.start(QStringLiteral(DFUSE_EMULATOR), {QStringLiteral("log"), state});
    process.waitForFinished(child_timeout_ms);
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
}

bool emulator(QStringList const& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral(DFUSE_EMULATOR), arguments);
    return process.waitForFinished(child_timeout_ms) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

} // namespace

class TestUsbHotplugMonitor : public QObject {
    Q_OBJECT

private slots:
    // Run again on the emulated bus, where umockdev's preload must be there from the start.
    void on_emulated_bus_data()
    {
        QTest::addColumn<QString>("case_name");
        QTest::newRow("plug and unplug") << "plug_and_unplug";
        QTest::newRow("change events count") << "change_events_count";
        QTest::newRow("malformed messages are skipped") << "malformed_messages_are_skipped";
    }

    void on_emulated_bus()
    {
        QFETCH(QString, case_name);
        if (!qEnvironmentVariableIsEmpty(state_variable))
            QSKIP("runs only the cases themselves on the emulated bus");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString state = dir.filePath(QStringLiteral("device"));
        QVERIFY(emulator({QStringLiteral("setup"), state, QStringLiteral("--reset"), QStringLiteral("--attached"),
                          QStringLiteral("no")}));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(state_variable), state);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral(DFUSE_EMULATOR),
                    {QStringLiteral("run"), state, QStringLiteral("--"), QCoreApplication::applicationFilePath(),
                     case_name});
        QVERIFY(child.waitForFinished(child_timeout_ms));
        const QByteArray output = child.readAll();
        const QByteArray passed = "PASS   : TestUsbHotplugMonitor::" + case_name.toLatin1();
        if (output.contains("SKIP   : TestUsbHotplugMonitor::" + case_name.toLatin1()))
            QSKIP(output.constData());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        QVERIFY2(output.contains(passed), output.constData());
    }

    void plug_and_unplug()
    {
        const QString state = emulated_state();
        if (state.isEmpty())
            QSKIP("runs on the emulated bus");
        UsbHotplugMonitor monitor;
        QVERIFY(monitor.start());
        QSignalSpy changed(&monitor, &UsbHotplugMonitor::usb_devices_changed);
        QSignalSpy ended(&monitor, &UsbHotplugMonitor::ended);
        QVERIFY(emulator({QStringLiteral("plug"), state}));
        QVERIFY(changed.wait(event_timeout_ms));
        changed.clear();
        QVERIFY(emulator({QStringLiteral("unplug"), state}));
        QVERIFY(changed.wait(event_timeout_ms));
        QCOMPARE(ended.count(), 0);
    }

    // `udevadm trigger`, which the advice for a missing permission rule names, sends
    // `change` events: they make the devices worth a look like a plug.
    void change_events_count()
    {
        const QString state = emulated_state();
        if (state.isEmpty())
            QSKIP("runs on the emulated bus");
        UsbHotplugMonitor monitor;
        QVERIFY(monitor.start());
        QSignalSpy changed(&monitor, &UsbHotplugMonitor::usb_devices_changed);
        // The first storm plugs the storm's hub in (an add); from then on it stays, and a
        // storm sends change events only.
        QVERIFY(emulator({QStringLiteral("setup"), state, QStringLiteral("--event-storm"), QStringLiteral("change:20:100")}));
        QTRY_VERIFY_WITH_TIMEOUT(emulator_log(state).join(QLatin1Char('\n')).contains(QLatin1String("event storm over: ")),
                                 event_timeout_ms);
        changed.clear();
        QVERIFY(emulator({QStringLiteral("setup"), state, QStringLiteral("--event-storm"), QStringLiteral("change:20:100")}));
        QVERIFY(changed.wait(event_timeout_ms));
    }

    // Any local process can send a message to the monitor's socket: one that libudev
    // rejects is skipped, and the events after it still come.
    void malformed_messages_are_skipped()
    {
        const QString state = emulated_state();
        if (state.isEmpty())
            QSKIP("runs on the emulated bus");
        UsbHotplugMonitor monitor;
        QVERIFY(monitor.start());
        QSignalSpy changed(&monitor, &UsbHotplugMonitor::usb_devices_changed);
        QSignalSpy ended(&monitor, &UsbHotplugMonitor::ended);
        // Too short to be a message (libudev: EINVAL; long enough to pass the socket's
        // filter, which drops what is shorter than its header's magic), and one that is
        // neither libudev's nor the kernel's (ignored).
        QVERIFY(send_to_monitors(QByteArray(20, 'z')) > 0);
        QVERIFY(send_to_monitors(QByteArray(40, 'z')) > 0);
        QTRY_VERIFY_WITH_TIMEOUT(monitor.skipped_messages() >= 1, event_timeout_ms);
        QCOMPARE(ended.count(), 0);
        QVERIFY(emulator({QStringLiteral("plug"), state}));
        QVERIFY(changed.wait(event_timeout_ms));
        QCOMPARE(ended.count(), 0);
    }

    // Without a udev daemon a monitor opens but never delivers: the fixed pauses must stay.
    void no_promise_without_udev()
    {
        if (!qEnvironmentVariableIsEmpty("UMOCKDEV_DIR"))
            QSKIP("on the emulated bus");
        if (QFile::exists(QStringLiteral("/run/udev/control")))
            QSKIP("udev runs here");
        UsbHotplugMonitor monitor;
        QVERIFY(!monitor.start());
    }
};

QTEST_GUILESS_MAIN(TestUsbHotplugMonitor)
#include "test_usb_hotplug_monitor.moc"
