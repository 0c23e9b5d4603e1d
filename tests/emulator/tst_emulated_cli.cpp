// vantrel-upgrade-cli in real-device mode under the harness, without a display: the carried dfu-util writes
// the emulated bootloader, a second vendor's DFU device beside it is refused, and Ctrl-C, a hang-up or
// SIGKILL during the write let the whole image be written; three Ctrl-C end it.
#include "scenario_setup.h"
#include "state_folder.h"
#include "usb_identity.h"

#include "device/fw_info.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>

using namespace Emulator;

namespace {

constexpr int run_timeout_ms = 180000;
// Long enough for the tool to look for the device at least once while it is away.
constexpr int reattach_ms = 1500;
// The device holds the write at this block until the test releases it: signals sent
// meanwhile surely come while it runs.
constexpr int held_block = 4;

QByteArray read_file(QString const& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool process_exists(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

// The harness's one child: the command line itself.
qint64 child_of(qint64 harness)
{
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(harness));
    if (!children.open(QIODevice::ReadOnly))
        return -1;
    return children.readAll().trimmed().split(' ').first().toLongLong();
}

} // namespace

class TestEmulatedCli : public QObject {
    Q_OBJECT

    QByteArray carried_;
    Device::FW_Info carried_info_;
    QTemporaryDir dir_;

    QString state_dir() const { return dir_.filePath(QStringLiteral("device")); }
    QString tmp_dir() const { return dir_.filePath(QStringLiteral("tmp")); }
    StateFolder state() const { return StateFolder(state_dir()); }

    // A device of the carried product with an old revision, and `more` set-up options.
    void set_up_device(QStringList const& more)
    {
        QString error;
        const QString product = QString::number(carried_info_.product.raw_type);
        QVERIFY2(apply_scenario_setup(state(),
                                      QStringList{"--reset", "--otp-product", product, "--flash-product", product,
                                                  "--flash-revision", "0.0.1-old", "--reattach-after-ms",
                                                  QString::number(reattach_ms)}
                                          + more,
                                      &error),
                 qPrintable(error));
    }

    // The command line under the harness, in a session of its own (as a shell's job), with
    // no display, and a temporary folder and a runtime folder (its single-instance lock) of
    // the test's own.
    void start(QProcess& tool, QStringList const& arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (char const* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("TMPDIR"), tmp_dir());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.filePath(QStringLiteral("runtime")));
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral("setsid"),
                   QStringList{QStringLiteral(DFUSE_EMULATOR), QStringLiteral("run"), state_dir(), QStringLiteral("--"),
                               QStringLiteral(UPGRADE_CLI)}
                       + arguments);
        QVERIFY(tool.waitForStarted());
    }

    QByteArray flash() const { return state().load_memory(stm32_dfuse_bootloader({}).alts[flash_alt].region); }

    QStringList left_behind() const
    {
        return QDir(tmp_dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("tmp")));
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("runtime")));
        carried_ = read_file(QStringLiteral(CARRIED_FIRMWARE));
        carried_info_ = Device::make_FW_Info(carried_);
        QVERIFY(carried_info_.valid);
        // Can umockdev emulate a device here at all?
        set_up_device({});
        QProcess probe;
        probe.start(QStringLiteral(DFUSE_EMULATOR), {QStringLiteral("run"), state_dir(), QStringLiteral("--"),
                                                     QStringLiteral(CARRIED_DFU_UTIL), QStringLiteral("-l")});
        probe.waitForFinished(60000);
        if (!probe.readAllStandardOutput().contains("Found DFU: [0483:df11]"))
            QSKIP("umockdev cannot emulate a USB device here");
    }

    // One device: written by the carried dfu-util, back after its restart, read back,
    // verified; with another vendor's DFU device beside it, that one is refused and the
    // status says so.
    void upgrade_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QStringList>("results");
        QTest::newRow("one device") << QStringList() << QStringList{"upgrade", "--json"} << 0
                                    << QStringList{"upgraded"};
        QTest::newRow("--all with another vendor's device")
            << QStringList{"--second-device", "yes"} << QStringList{"upgrade", "--all", "--json"} << 3
            << QStringList{"upgraded", "refused"};
    }

    void upgrade()
    {
        QFETCH(QStringList, setup);
        QFETCH(QStringList, arguments);
        QFETCH(int, exit_code);
        QFETCH(QStringList, results);

        set_up_device(setup);
        const QString serial = state().serial();
        QProcess tool;
        start(tool, arguments);
        QVERIFY(tool.waitForFinished(run_timeout_ms));
        const QByteArray errors = tool.readAllStandardError();
        QVERIFY2(tool.exitCode() == exit_code, errors.constData());

        QStringList seen;
        QJsonObject ours;
        for (QByteArray const& line : tool.readAllStandardOutput().split('\n')) {
            if (line.isEmpty())
                continue;
            const QJsonObject object = QJsonDocument::fromJson(line).object();
            seen << object.value(QStringLiteral("result")).toString();
            if (object.value(QStringLiteral("serial")).toString() == serial)
                ours = object;
        }
        QCOMPARE(seen, results);
        QCOMPARE(ours.value(QStringLiteral("revision_before")).toString(), QStringLiteral("0.0.1-old"));
        QCOMPARE(ours.value(QStringLiteral("revision_after")).toString(), carried_info_.revision);
        QVERIFY(flash().left(carried_.size()) == carried_);
        QCOMPARE(state().log_lines_starting(QStringLiteral("write ")).size(), (carried_.size() + 2047) / 2048);
        QCOMPARE(state().log_lines_starting(QStringLiteral("leave")).size(), 1);
        QCOMPARE(left_behind(), QStringList());
    }

    // Whatever befalls the command line during the write, dfu-util writes the whole image
    // and sends the leave request; it runs in a session of its own. Ctrl-C in the terminal
    // signals the whole process group (harness and tool), a hang-up (a closed ssh session)
    // and SIGKILL come to the tool. After a signal the tool finishes nothing else and ends
    // with a status that says the device is not verified. Three Ctrl-C end the write: the
    // device keeps a partial image and no leave request, and the status says the write
    // failed. The device holds the write at a block until the test has done its part.
    void signals_during_the_write_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("exit_code"); // -1: killed
        QTest::addColumn<bool>("written");
        QTest::newRow("Ctrl-C to the process group") << "INT group" << 6 << true;
        QTest::newRow("SIGHUP") << "HUP" << 6 << true;
        QTest::newRow("SIGKILL") << "KILL" << -1 << true;
        QTest::newRow("three Ctrl-C") << "INT INT INT" << 4 << false;
    }

    void signals_during_the_write()
    {
        QFETCH(QString, way);
        QFETCH(int, exit_code);
        QFETCH(bool, written);
        set_up_device({"--fault", QStringLiteral("hold-at-block=%1").arg(held_block)});
        QProcess tool;
        start(tool, {"upgrade"});
        QTRY_VERIFY_WITH_TIMEOUT(!state().log_lines_starting(QStringLiteral("hold at ")).isEmpty(), run_timeout_ms);
        const qint64 cli = child_of(tool.processId());
        QVERIFY(cli > 0);
        QByteArray errors;
        // Waits until the tool has said `words` on standard error: it took the signal.
        auto said = [&tool, &errors](QByteArray const& words) {
            QElapsedTimer waited;
            waited.start();
            while (!errors.contains(words) && waited.elapsed() < run_timeout_ms && tool.state() == QProcess::Running) {
                tool.waitForReadyRead(100);
                errors += tool.readAllStandardError();
            }
            return errors.contains(words);
        };

        if (way == QLatin1String("INT group")) {
            QCOMPARE(::kill(-pid_t(tool.processId()), SIGINT), 0);
            QVERIFY2(said("Interrupted: the write under way is finished first"), errors.constData());
        } else if (way == QLatin1String("HUP")) {
            QCOMPARE(::kill(pid_t(cli), SIGHUP), 0);
            QVERIFY2(said("Interrupted: the write under way is finished first"), errors.constData());
        } else if (way == QLatin1String("KILL")) {
            QCOMPARE(::kill(pid_t(cli), SIGKILL), 0);
            QTRY_VERIFY_WITH_TIMEOUT(!process_exists(cli), run_timeout_ms);
        } else {
            // Each press is taken before the next, as a person at the terminal sees them.
            QCOMPARE(::kill(pid_t(cli), SIGINT), 0);
            QVERIFY2(said("Interrupted: the write under way is finished first"), errors.constData());
            QCOMPARE(::kill(pid_t(cli), SIGINT), 0);
            QVERIFY2(said("A third Ctrl-C within 5 s ends it now"), errors.constData());
            QCOMPARE(::kill(pid_t(cli), SIGINT), 0);
            QVERIFY2(said("third interrupt within 5 s: ending the firmware download now"), errors.constData());
        }
        // Still held: nothing but the tool's own decision has ended the write so far.
        QVERIFY(state().log_lines_starting(QStringLiteral("write ")).size() < (carried_.size() + 2047) / 2048);
        if (written)
            state().set_released(true);
        // It may have ended already while its words were read.
        QVERIFY(tool.state() == QProcess::NotRunning || tool.waitForFinished(run_timeout_ms));
        errors += tool.readAllStandardError();
        if (exit_code >= 0)
            QVERIFY2(tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == exit_code, errors.constData());
        else
            QVERIFY2(tool.exitCode() != 0, errors.constData());

        QCOMPARE(flash().left(carried_.size()) == carried_, written);
        QCOMPARE(state().log_lines_starting(QStringLiteral("write ")).size() == (carried_.size() + 2047) / 2048,
                 written);
        QCOMPARE(state().log_lines_starting(QStringLiteral("leave")).size(), written ? 1 : 0);
        // Nothing is started after the write: no read of the device once it was written.
        const QStringList log = state().log();
        const int leave_at = log.indexOf(QStringLiteral("leave"));
        if (leave_at >= 0)
            QCOMPARE(log.mid(leave_at).filter(QRegularExpression(QStringLiteral("^read "))), QStringList());
        // The working directory goes, unless the tool was killed before it could remove it.
        if (exit_code >= 0) {
            QCOMPARE(left_behind(), QStringList());
        } else {
            QVERIFY(QDir(tmp_dir()).removeRecursively());
            QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("tmp")));
        }
    }
};

QTEST_GUILESS_MAIN(TestEmulatedCli)
#include "tst_emulated_cli.moc"
