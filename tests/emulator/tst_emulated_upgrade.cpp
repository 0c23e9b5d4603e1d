// The whole tool in real-device mode under the harness, on a virtual display: the user's
// click, the carried image written by the carried dfu-util, the device re-attaching and
// the read-back, with the device misbehaving in the ways real parts do.
#include "scenario_setup.h"
#include "state_folder.h"
#include "usb_identity.h"

#include "device/fw_info.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <memory>

#include <signal.h>

using namespace Emulator;

namespace {

constexpr int tool_start_timeout_ms = 60000;
constexpr int upgrade_timeout_ms = 120000;
// Long enough for the tool to poll at least once while the device is away.
constexpr int reattach_delay_ms = 2500;
// How long a scenario in which nothing is to happen is watched.
constexpr int quiet_watch_ms = 8000;
constexpr int poll_interval_ms = 50;
// Centre of the install button in design pixels (207, 417, 250 x 40) of the 665 pixels
// wide design; the window scales them.
constexpr int install_button_centre_x = 207 + 250 / 2;
constexpr int install_button_centre_y = 417 + 40 / 2;
constexpr int design_width = 665;
const char window_title[] = "Vantrel Firmware Upgrade Tool";

// What the tool logs on its way.
const QString offered = QStringLiteral("SM_B: entered B2: Conn. to (DFU-SE) dev. with diff. FW rev.");
const QString enabled = QStringLiteral("Download  enabled");
const QString clicked = QStringLiteral("Install clicked");
const QString upgrading = QStringLiteral("SM_B: entered B3: Upgrading FW");
const QString matches = QStringLiteral("SM_B: entered B6: FW in dev. matches");
const QString differs = QStringLiteral("SM_B: entered B7: FW in dev. differs");
const QString invalid_product = QStringLiteral("SM_B: entered B8: Invalid (DFU-SE) dev. conn.");
const QString download_started = QStringLiteral("SM_B: /sig_FwDownloading");

// The series of upgrades in one run is long: it runs only when asked for (CTest's soak label).
const char soak_variable[] = "VANTREL_SOAK";
constexpr int series_length = 30;
// After leaving DFU mode the device is back this soon, as a real part restarting into its bootloader is.
constexpr int series_reattach_ms = 300;
// Figures are the least of a few samples: a dfu-util run in flight adds its pipes for a moment.
constexpr int resource_samples = 5;
constexpr int resource_sample_interval_ms = 200;
// Growth of resident memory over the series that still counts as flat.
constexpr long rss_growth_limit_kb = 8 * 1024;

// Open descriptors, threads and resident memory of one process.
struct Resources {
    int fds = -1;
    int threads = -1;
    long rss_kb = -1;
};

Resources resources_of(qint64 pid)
{
    Resources r;
    const QString proc = QStringLiteral("/proc/%1").arg(pid);
    r.fds = QDir(proc + QStringLiteral("/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size();
    QFile status(proc + QStringLiteral("/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray const& line : status.readAll().split('\n')) {
            if (line.startsWith("Threads:"))
                r.threads = line.mid(8).trimmed().toInt();
            else if (line.startsWith("VmRSS:"))
                r.rss_kb = line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return r;
}

Resources least_resources_of(qint64 pid)
{
    Resources least = resources_of(pid);
    for (int i = 1; i < resource_samples; ++i) {
        QTest::qSleep(resource_sample_interval_ms);
        const Resources r = resources_of(pid);
        least.fds = std::min(least.fds, r.fds);
        least.threads = std::min(least.threads, r.threads);
        least.rss_kb = std::min(least.rss_kb, r.rss_kb);
    }
    return least;
}

QByteArray read_file(QString const& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The tool running under the harness, with everything it prints collected. It has a
// runtime folder of its own (its single-instance lock lives there).
class ToolRun {
public:
    // With a `prelude`, a shell runs it on the emulated bus before it starts the tool;
    // `environment` adds to or replaces the test's own.
    explicit ToolRun(QString const& state_dir, QString const& prelude = QString(),
                     QProcessEnvironment const& environment = QProcessEnvironment())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        // No session bus to autolaunch: a bus daemon would outlive the tool and the harness.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=") + runtime_.path() + QStringLiteral("/no-session-bus"));
        env.insert(environment);
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        QStringList program{QStringLiteral(UPGRADE_TOOL)};
        if (!prelude.isEmpty())
            program = QStringList{QStringLiteral("/bin/bash"), QStringLiteral("-c"),
                                  prelude + QStringLiteral("\nexec \"$0\""), QStringLiteral(UPGRADE_TOOL)};
        process_.start(QStringLiteral(DFUSE_EMULATOR), QStringList{QStringLiteral("run"), state_dir, QStringLiteral("--")} + program);
    }
    ~ToolRun()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate(); // the harness hands it on to the tool
            if (!process_.waitForFinished(15000))
                process_.kill();
            process_.waitForFinished();
        }
    }
    QString output()
    {
        text_ += QString::fromUtf8(process_.readAll());
        return text_;
    }
    int count(QString const& line) { return output().count(line); }
    // The tool itself: the harness's one child.
    qint64 tool_pid()
    {
        const qint64 harness = process_.processId();
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(harness));
        if (!children.open(QIODevice::ReadOnly))
            return -1;
        return children.readAll().trimmed().split(' ').first().toLongLong();
    }
    bool wait_for(QString const& line, int occurrences, int timeout_ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (count(line) < occurrences) {
            if (timer.elapsed() > timeout_ms || process_.state() == QProcess::NotRunning)
                return false;
            process_.waitForReadyRead(poll_interval_ms);
        }
        return true;
    }
    void watch(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms && process_.state() != QProcess::NotRunning)
            process_.waitForReadyRead(poll_interval_ms);
        output();
    }
    // Waits for the harness to end, which it does once the tool and every process the
    // tool left behind have ended; its exit status is the tool's.
    bool wait_for_end(int timeout_ms)
    {
        const bool ended = process_.waitForFinished(timeout_ms);
        output();
        return ended;
    }
    int exit_code() const { return process_.exitCode(); }

private:
    QTemporaryDir runtime_;
    QProcess process_;
    QString text_;
};

// An X server of a test's own, which the test may kill.
class PrivateDisplay {
public:
    PrivateDisplay()
    {
        // Xvfb picks a free display and writes its number to fd 3, here a file.
        server_.start(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"),
                       QStringLiteral("exec Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>\"$0\""),
                       dir_.filePath(QStringLiteral("display"))});
        QElapsedTimer waited;
        waited.start();
        while (name_.isEmpty() && waited.elapsed() < tool_start_timeout_ms && server_.state() != QProcess::NotRunning) {
            const QByteArray number = read_file(dir_.filePath(QStringLiteral("display"))).trimmed();
            if (!number.isEmpty())
                name_ = QStringLiteral(":") + QString::fromLatin1(number);
            else
                server_.waitForFinished(poll_interval_ms);
        }
    }
    ~PrivateDisplay()
    {
        server_.kill();
        server_.waitForFinished();
    }
    // ":N", or empty when the server did not start.
    QString name() const { return name_; }
    void kill()
    {
        server_.kill();
        server_.waitForFinished();
    }

private:
    QTemporaryDir dir_;
    QProcess server_;
    QString name_;
};

bool process_exists(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// `display`: the X display to click on, when not the test's own.
bool click_install_button(QString* why, QString const& display = QString())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), display);
    QProcess search;
    search.setProcessEnvironment(env);
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--name"), QStringLiteral("^%1$").arg(QLatin1String(window_title))});
    if (!search.waitForFinished(30000) || search.exitCode() != 0) {
        *why = QStringLiteral("no window found");
        return false;
    }
    const QString window = QString::fromUtf8(search.readAllStandardOutput()).split('\n').first().trimmed();
    QProcess geometry;
    geometry.setProcessEnvironment(env);
    geometry.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    geometry.waitForFinished(10000);
    int x = -1, y = -1, width = 0;
    for (QString const& line : QString::fromUtf8(geometry.readAllStandardOutput()).split('\n')) {
        if (line.startsWith(QLatin1String("X=")))
            x = line.mid(2).toInt();
        else if (line.startsWith(QLatin1String("Y=")))
            y = line.mid(2).toInt();
        else if (line.startsWith(QLatin1String("WIDTH=")))
            width = line.mid(6).toInt();
    }
    if (x < 0 || y < 0 || width <= 0) {
        *why = QStringLiteral("no geometry for window ") + window;
        return false;
    }
    QProcess click;
    click.setProcessEnvironment(env);
    click.start(
        QStringLiteral("xdotool"),
        // Away first: a synchronous move to where the pointer already is waits in vain.
        {QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("mousemove"),
         QStringLiteral("--sync"), QString::number(x + install_button_centre_x * width / design_width),
         QString::number(y + install_button_centre_y * width / design_width), QStringLiteral("click"),
         QStringLiteral("1")});
    const int rc = click.waitForFinished(30000) && click.exitStatus() == QProcess::NormalExit ? click.exitCode() : -1;
    if (rc != 0)
        *why = QStringLiteral("xdotool exited %1").arg(rc);
    return rc == 0;
}

} // namespace

class TestEmulatedUpgrade : public QObject {
    Q_OBJECT

    QByteArray carried_;
    Device::FW_Info carried_info_;

    QString carried_product() const { return QString::number(carried_info_.product.raw_type); }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("no X display: run under xvfb-run, as CTest does");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is not installed");
        carried_ = read_file(QStringLiteral(CARRIED_FIRMWARE));
        carried_info_ = Device::make_FW_Info(carried_);
        QVERIFY(carried_info_.valid);

        // Can umockdev emulate a device here at all?
        QTemporaryDir dir;
        const QString state_dir = dir.filePath(QStringLiteral("device"));
        QString error;
        QVERIFY(apply_scenario_setup(StateFolder(state_dir), {QStringLiteral("--reset")}, &error));
        QProcess probe;
        probe.start(QStringLiteral(DFUSE_EMULATOR), {QStringLiteral("run"), state_dir, QStringLiteral("--"),
                                                     QStringLiteral(CARRIED_DFU_UTIL), QStringLiteral("-l")});
        probe.waitForFinished(60000);
        if (!probe.readAllStandardOutput().contains("Found DFU: [0483:df11]"))
            QSKIP("umockdev cannot emulate a USB device here");
    }

    void upgrade_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("outcome_count");
        QTest::addColumn<bool>("image_written");
        QTest::newRow("older revision") << QStringList() << matches << 1 << true;
        // dfu-util exits 74 after a good write: the read-back still proves it.
        QTest::newRow("exit 74 at leave") << QStringList{"--fault", "vanish-at-leave"} << matches << 1 << true;
        QTest::newRow("write error") << QStringList{"--fault", "write-error-block=1"} << differs << 1 << false;
        // Unplugged mid-write and reconnected holding its old firmware: offered again.
        QTest::newRow("vanishing during the download")
            << QStringList{"--fault", "vanish-at-block=4", "--reattach-flash", "OLD"} << offered << 2 << false;
    }
    void upgrade()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, outcome);
        QFETCH(int, outcome_count);
        QFETCH(bool, image_written);
        QTemporaryDir dir;
        const QString state_dir = dir.filePath(QStringLiteral("device"));
        const StateFolder state(state_dir);
        const QString old_image = dir.filePath(QStringLiteral("old.bin"));
        QString error;
        QVERIFY2(apply_scenario_setup(state, {"--reset", "--flash-product", carried_product(), "--flash-revision",
                                              "0.0.1-old"}, &error), qPrintable(error));
        QVERIFY(QFile::copy(state_dir + QStringLiteral("/flash.bin"), old_image));
        setup.replaceInStrings(QStringLiteral("OLD"), old_image);
        QVERIFY2(apply_scenario_setup(state, QStringList{"--otp-product", carried_product(), "--reattach-after-ms",
                                                         QString::number(reattach_delay_ms)} + setup, &error),
                 qPrintable(error));

        ToolRun tool(state_dir);
        QVERIFY2(tool.wait_for(offered, 1, tool_start_timeout_ms) && tool.wait_for(enabled, 1, tool_start_timeout_ms),
                 qPrintable(tool.output().right(3000)));
        QString why;
        QVERIFY2(click_install_button(&why), qPrintable(why));
        QVERIFY2(tool.wait_for(clicked, 1, tool_start_timeout_ms) && tool.wait_for(upgrading, 1, tool_start_timeout_ms),
                 qPrintable(tool.output().right(3000)));
        QVERIFY2(tool.wait_for(outcome, outcome_count, upgrade_timeout_ms), qPrintable(tool.output().right(5000)));
        QCOMPARE(tool.count(matches), image_written ? 1 : 0);
        // The emulated bus tells of every coming and going, as udev does on a desktop: the
        // tool follows the events and never finds a change that no event announced.
        QCOMPARE(tool.count(QStringLiteral("Hotplug: watching USB devices come and go through udev")), 1);
        QCOMPARE(tool.count(QStringLiteral("SM_A: A device change came without a hotplug event")), 0);

        QVERIFY(!state.log_lines_starting(QStringLiteral("erase 0x08000000")).isEmpty());
        const QByteArray flash = state.load_memory(stm32_dfuse_bootloader({}).alts[flash_alt].region);
        QCOMPARE(flash.left(carried_.size()) == carried_, image_written);
        if (image_written) {
            QCOMPARE(state.log_lines_starting(QStringLiteral("write ")).size(), (carried_.size() + 2047) / 2048);
            // Re-attached, then read back over the image's length.
            QCOMPARE(state.log_lines_starting(QStringLiteral("attach ")).size(), 2);
            const int last_block = (carried_.size() - 1) / 2048;
            const QString last_read =
                QStringLiteral("read 0x") + QStringLiteral("%1").arg(flash_base + 2048 * last_block, 8, 16, QLatin1Char('0')).toUpper()
                + QLatin1Char(' ') + QString::number(carried_.size() - 2048 * last_block);
            QVERIFY2(state.log().contains(last_read), qPrintable(last_read));
        }
    }

    // Whatever befalls the tool mid-download, dfu-util writes the whole image and sends
    // the leave request: a hang-up (closed terminal or ssh session), SIGKILL, the X server
    // gone. After a hang-up the tool waits for the write and ends in order. The device
    // holds the download at a block until the test has done its part.
    void write_outlives_the_tool_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("SIGHUP") << "SIGHUP";
        QTest::newRow("SIGKILL") << "SIGKILL";
        QTest::newRow("X server killed") << "X";
    }
    void write_outlives_the_tool()
    {
        QFETCH(QString, way);
        QTemporaryDir dir;
        const QString state_dir = dir.filePath(QStringLiteral("device"));
        const StateFolder state(state_dir);
        QString error;
        QVERIFY2(apply_scenario_setup(state, {"--reset", "--otp-product", carried_product(), "--flash-product",
                                              carried_product(), "--flash-revision", "0.0.1-old", "--fault",
                                              "hold-at-block=4", "--reattach-after-ms", "-1"},
                                      &error),
                 qPrintable(error));
        const QString tmp = dir.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(tmp));
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("TMPDIR"), tmp);
        std::unique_ptr<PrivateDisplay> display;
        if (way == QLatin1String("X")) {
            display = std::make_unique<PrivateDisplay>();
            QVERIFY2(!display->name().isEmpty(), "no X server of the test's own");
            environment.insert(QStringLiteral("DISPLAY"), display->name());
        }

        ToolRun tool(state_dir, QString(), environment);
        QVERIFY2(tool.wait_for(offered, 1, tool_start_timeout_ms) && tool.wait_for(enabled, 1, tool_start_timeout_ms),
                 qPrintable(tool.output().right(3000)));
        const qint64 pid = tool.tool_pid();
        QVERIFY(pid > 0);
        QString why;
        QVERIFY2(click_install_button(&why, display ? display->name() : QString()), qPrintable(why));
        QTRY_VERIFY_WITH_TIMEOUT(!state.log_lines_starting(QStringLiteral("hold at ")).isEmpty(), upgrade_timeout_ms);

        if (way == QLatin1String("SIGHUP")) {
            QCOMPARE(::kill(pid_t(pid), SIGHUP), 0);
            // The tool takes the stop and waits for the write.
            QVERIFY2(tool.wait_for(QStringLiteral("SM_A: Stop requested during the firmware download"), 1,
                                   tool_start_timeout_ms),
                     qPrintable(tool.output().right(3000)));
        } else {
            if (way == QLatin1String("SIGKILL"))
                QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
            else
                display->kill();
            QTRY_VERIFY_WITH_TIMEOUT(!process_exists(pid), tool_start_timeout_ms);
        }
        // Halfway through the image, the device goes on.
        QVERIFY(state.log_lines_starting(QStringLiteral("write ")).size() < (carried_.size() + 2047) / 2048);
        state.set_released(true);
        QVERIFY2(tool.wait_for_end(upgrade_timeout_ms), qPrintable(tool.output().right(3000)));

        const QByteArray flash = state.load_memory(stm32_dfuse_bootloader({}).alts[flash_alt].region);
        QVERIFY(flash.left(carried_.size()) == carried_);
        QCOMPARE(state.log_lines_starting(QStringLiteral("write ")).size(), (carried_.size() + 2047) / 2048);
        QVERIFY2(state.log().contains(QStringLiteral("leave")), qPrintable(state.log().join('\n')));
        if (way == QLatin1String("SIGHUP")) {
            QCOMPARE(tool.exit_code(), 0);
            QCOMPARE(tool.count(QStringLiteral("The firmware image was written, but not verified")), 1);
            QCOMPARE(QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        } else {
            QVERIFY(tool.exit_code() != 0);
        }
    }

    void nothing_is_written_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("refusal"); // empty: watched for a while
        QTest::addColumn<bool>("press_a");
        QTest::newRow("another product") << QStringList{"--otp-product", "SELV", "--flash-product", "SELV",
                                                        "--flash-revision", "0.0.1-old"}
                                         << invalid_product << false;
        // A service technician's A key enables the button; the product build still writes nothing.
        QTest::newRow("A + click, another product") << QStringList{"--otp-product", "SELV", "--flash-product", "SELV",
                                                                   "--flash-revision", "0.0.1-old"}
                                                    << invalid_product << true;
        QTest::newRow("A + click, blank OTP")
            << QStringList{"--otp-blank", "--flash-product", "CARRIED", "--flash-revision", "0.0.1-old"}
            << QStringLiteral("SM_B: entered B9: Conn. to (DFU-SE) dev. with Empty OTP.") << true;
        // dfu-util will not choose between two DFU devices: whatever the window offers,
        // the flash is neither erased nor written.
        QTest::newRow("a second vendor's DFU device")
            << QStringList{"--otp-product", "CARRIED", "--flash-product", "CARRIED", "--flash-revision", "0.0.1-old",
                           "--second-device", "yes"}
            << QString() << false;
    }
    void nothing_is_written()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, refusal);
        QFETCH(bool, press_a);
        setup.replaceInStrings(QStringLiteral("CARRIED"), carried_product());
        QTemporaryDir dir;
        const QString state_dir = dir.filePath(QStringLiteral("device"));
        const StateFolder state(state_dir);
        QString error;
        QVERIFY2(apply_scenario_setup(state, QStringList{"--reset"} + setup, &error), qPrintable(error));

        ToolRun tool(state_dir);
        if (!refusal.isEmpty())
            QVERIFY2(tool.wait_for(refusal, 1, tool_start_timeout_ms), qPrintable(tool.output().right(3000)));
        else
            tool.watch(quiet_watch_ms);
        if (press_a) {
            QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                                       {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--name"), QStringLiteral("^%1$").arg(QLatin1String(window_title)),
                                        QStringLiteral("windowfocus"), QStringLiteral("--sync"), QStringLiteral("key"),
                                        QStringLiteral("a")}),
                     0);
            QVERIFY2(tool.wait_for(enabled, 1, tool_start_timeout_ms), qPrintable(tool.output().right(3000)));
        }
        // The click of a user who tries anyway.
        QString why;
        QVERIFY2(click_install_button(&why), qPrintable(why));
        tool.watch(quiet_watch_ms);
        if (press_a) {
            QCOMPARE(tool.count(clicked), 1);
        } else if (!refusal.isEmpty()) {
            QCOMPARE(tool.count(enabled), 0);
            QCOMPARE(tool.count(clicked), 0);
        }
        QCOMPARE(tool.count(matches), 0);
        QCOMPARE(tool.count(download_started), 0);
        QVERIFY2(state.log_lines_starting(QStringLiteral("erase ")).isEmpty(), qPrintable(state.log().join('\n')));
        QVERIFY(state.log_lines_starting(QStringLiteral("write ")).isEmpty());
        QVERIFY(state.log_lines_starting(QStringLiteral("mass-erase")).isEmpty());
    }

    // A service technician upgrades device after device without restarting the tool:
    // each one unplugged, the next (another serial, old firmware) plugged, a click, Done.
    // Every device command names the device it was meant for, and the tool's descriptors,
    // threads and memory stay flat.
    void series_of_devices()
    {
        if (qEnvironmentVariableIsEmpty(soak_variable))
            QSKIP("a long run: set VANTREL_SOAK=1 (CTest's soak label does)");
        QTemporaryDir dir;
        const QString state_dir = dir.filePath(QStringLiteral("device"));
        const StateFolder state(state_dir);
        auto serial_of = [](int device) {
            return QStringLiteral("%1").arg(0x32763650000ULL + quint64(device), 12, 16, QLatin1Char('0')).toUpper();
        };
        const QStringList old_device = {"--otp-product", carried_product(), "--flash-product", carried_product(),
                                        "--flash-revision", "0.0.1-old"};
        QString error;
        QVERIFY2(apply_scenario_setup(state, QStringList{"--reset", "--serial", serial_of(1), "--reattach-after-ms",
                                                         QString::number(series_reattach_ms)} + old_device,
                                      &error),
                 qPrintable(error));

        ToolRun tool(state_dir);
        Resources first, last;
        QElapsedTimer clock;
        clock.start();
        for (int device = 1; device <= series_length; ++device) {
            const QString serial = serial_of(device);
            QVERIFY2(tool.wait_for(offered, device, tool_start_timeout_ms), qPrintable(tool.output().right(3000)));
            QString why;
            QVERIFY2(click_install_button(&why), qPrintable(why));
            QVERIFY2(tool.wait_for(matches, device, upgrade_timeout_ms),
                     qPrintable(QStringLiteral("device %1: ").arg(device) + tool.output().right(5000)));
            // Written and read back on this device, named by its serial.
            QVERIFY2(tool.count(QStringLiteral("\"-S\", \"%1\"").arg(serial)) >= 4,
                     qPrintable(QStringLiteral("device %1 not named by serial %2").arg(device).arg(serial)));
            const QByteArray flash = state.load_memory(stm32_dfuse_bootloader({}).alts[flash_alt].region);
            QVERIFY(flash.left(carried_.size()) == carried_);

            if (device == 1 || device == series_length) {
                const Resources r = least_resources_of(tool.tool_pid());
                std::printf("series: after device %2d (%5.1f s): open fds %d, threads %d, RSS %ld kB\n", device,
                            clock.elapsed() / 1000.0, r.fds, r.threads, r.rss_kb);
                std::fflush(stdout);
                (device == 1 ? first : last) = r;
            }
            if (device == series_length)
                break;

            // Unplugged; then the next device, with old firmware, plugged in.
            const int detached = state.log_lines_starting(QStringLiteral("detach")).size();
            QVERIFY(apply_scenario_setup(state, {"--attached", "no"}, &error));
            QTRY_VERIFY_WITH_TIMEOUT(state.log_lines_starting(QStringLiteral("detach")).size() > detached,
                                     tool_start_timeout_ms);
            QVERIFY2(apply_scenario_setup(state, QStringList{"--serial", serial_of(device + 1)} + old_device +
                                                     QStringList{"--attached", "yes"},
                                          &error),
                     qPrintable(error));
        }
        QVERIFY(first.fds > 0 && last.fds > 0 && first.threads > 0 && first.rss_kb > 0);
        QVERIFY2(last.fds <= first.fds, "open file descriptors grew over the series");
        QVERIFY2(last.threads <= first.threads, "threads grew over the series");
        QVERIFY2(last.rss_kb - first.rss_kb <= rss_growth_limit_kb, "resident memory grew over the series");
        QCOMPARE(tool.count(matches), series_length);
        QCOMPARE(tool.count(differs), 0);
    }

    // A device that is there but cannot be used: a node this user may not open, or one
    // that another program holds. The tool says so and why, and goes on by itself once
    // the device can be used.
    void device_that_cannot_be_used_data()
    {
        QTest::addColumn<QString>("prelude");
        QTest::addColumn<QString>("told");
        // The node made unreadable; root, who could open it anyway, runs the tool without
        // the capabilities that override file modes.
        QTest::newRow("no permission")
            << QStringLiteral("node=$(ls \"$UMOCKDEV_DIR\"/dev/bus/usb/*/* | head -n 1)\n"
                              "printf '%s' \"$node\" > \"$WORK/node\"\n"
                              "chmod 000 \"$node\"\n"
                              "if [ \"$(id -u)\" = 0 ]; then set -- setpriv "
                              "--bounding-set=-dac_override,-dac_read_search \"$0\"; exec \"$@\"; fi")
            << QStringLiteral("no permission (LIBUSB_ERROR_ACCESS)");
        QTest::newRow("held by another program")
            << QStringLiteral("node=$(cd \"$UMOCKDEV_DIR\" && ls dev/bus/usb/*/* | head -n 1)\n"
                              "\"$HOLD\" \"/$node\" \"$WORK/release\" &\n"
                              "sleep 1")
            << QStringLiteral("another program holds it (LIBUSB_ERROR_BUSY)");
    }
    void device_that_cannot_be_used()
    {
        QFETCH(QString, prelude);
        QFETCH(QString, told);
        QTemporaryDir dir;
        const QString state_dir = dir.filePath(QStringLiteral("device"));
        const StateFolder state(state_dir);
        QString error;
        QVERIFY2(apply_scenario_setup(state, {"--reset", "--otp-product", carried_product(), "--flash-product",
                                              carried_product(), "--flash-revision", "0.0.1-old"}, &error),
                 qPrintable(error));
        qputenv("WORK", QFile::encodeName(dir.path()));
        qputenv("HOLD", HOLD_INTERFACE);
        ToolRun tool(state_dir, prelude);
        QVERIFY2(tool.wait_for(told, 1, tool_start_timeout_ms), qPrintable(tool.output().right(3000)));
        QCOMPARE(tool.count(offered), 0);

        // The user installs the rule, or closes the other program.
        const QString node = QString::fromLocal8Bit(read_file(dir.filePath(QStringLiteral("node"))));
        if (!node.isEmpty())
            QVERIFY(QFile::setPermissions(node, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        else
            QVERIFY(QFile(dir.filePath(QStringLiteral("release"))).open(QIODevice::WriteOnly));
        QVERIFY2(tool.wait_for(offered, 1, tool_start_timeout_ms) && tool.wait_for(enabled, 1, tool_start_timeout_ms),
                 qPrintable(tool.output().right(3000)));
        QCOMPARE(tool.count(told), 1);
    }
};

QTEST_GUILESS_MAIN(TestEmulatedUpgrade)
#include "tst_emulated_upgrade.moc"
