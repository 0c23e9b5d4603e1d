// The USB hotplug monitor: events from the emulated bus when its device is plugged and unplugged, and no promise where no udev runs.
#include "hotplug/usb_hotplug_monitor.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Bounds on hanging, not speed figures.
constexpr int event_timeout_ms = 10000;
constexpr int child_timeout_ms = 60000;

// Set in the copy of this test that runs on the emulated bus: the device's state folder.
const char* const state_variable = "VANTREL_TEST_HOTPLUG_STATE_DIR";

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
    void events_on_plug_and_unplug()
    {
        const QByteArray state_dir = qgetenv(state_variable);
        if (state_dir.isEmpty()) {
            // Run again on the emulated bus: umockdev's preload must be there from the start.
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
                         QStringLiteral("events_on_plug_and_unplug")});
            QVERIFY(child.waitForFinished(child_timeout_ms));
            const QByteArray output = child.readAll();
            if (output.contains("SKIP   : TestUsbHotplugMonitor::events_on_plug_and_unplug"))
                QSKIP(output.constData());
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
            QVERIFY2(output.contains("PASS   : TestUsbHotplugMonitor::events_on_plug_and_unplug"), output.constData());
            return;
        }

        UsbHotplugMonitor monitor;
        QVERIFY(monitor.start());
        QSignalSpy changed(&monitor, &UsbHotplugMonitor::usb_devices_changed);
        QSignalSpy ended(&monitor, &UsbHotplugMonitor::ended);
        const QString state = QFile::decodeName(state_dir);
        QVERIFY(emulator({QStringLiteral("plug"), state}));
        QVERIFY(changed.wait(event_timeout_ms));
        changed.clear();
        QVERIFY(emulator({QStringLiteral("unplug"), state}));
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
