// vantrel-upgrade-cli run as a bench runs it, with no display, against the simulated dfu-util behind a
// stand-in that writes down every command: exit statuses, JSON objects, and which device commands ran
// with which serial.
#include "version.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

const QString ours = QStringLiteral("3276365D3133");
const QString second = QStringLiteral("2059386B4E31");
// Upper bound for one run, so that a hung tool fails the test instead of blocking it.
constexpr int run_timeout_ms = 120000;
// A write long enough to signal the tool while it runs, whatever the machine's load.
const QByteArray slow_write_ms = "4000";

const QStringList list_fields{"serial", "product", "revision", "verdict", "reason"};
const QStringList outcome_fields{"serial", "product", "revision_before", "revision_after", "result", "seconds",
                                 "message"};

// The commands a run gave the simulated dfu-util, as "upload_FW:2048 SERIAL": the
// command, the length of a flash read ("image" for the carried image's), and the serial
// after -S ("-" without one). Listings and the version are left out.
QStringList device_commands(QString const& record, qint64 image_size)
{
    QStringList commands;
    for (QString const& line : record.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList args = line.split(QLatin1Char(' '));
        const QString name = args.value(args.indexOf(QStringLiteral("--dfu-util-command")) + 1);
        if (name == QLatin1String("list") || name == QLatin1String("version"))
            continue;
        const int s = args.indexOf(QStringLiteral("-s"));
        QString command = name;
        if (name == QLatin1String("upload_FW")) {
            const QString length = args.value(s + 1).section(QLatin1Char(':'), 1);
            command += QLatin1Char(':') + (length == QString::number(image_size) ? QStringLiteral("image") : length);
        }
        const int S = args.indexOf(QStringLiteral("-S"));
        commands << command + QLatin1Char(' ') + (S >= 0 ? args.value(S + 1) : QStringLiteral("-"));
    }
    return commands;
}

// One JSON object in the fields that do not vary from run to run, "null" for null;
// empty when the line is not an object with exactly the documented fields in order.
QString summary(QByteArray const& line, QStringList const& fields)
{
    const QJsonObject object = QJsonDocument::fromJson(line).object();
    QStringList keys_in_order;
    for (QString const& field : fields)
        if (line.indexOf('"' + field.toUtf8() + "\":") >= 0)
            keys_in_order << field;
    if (object.keys().size() != fields.size() || keys_in_order != fields)
        return QString();
    QStringList values;
    for (QString const& field : fields) {
        if (field == QLatin1String("seconds") || field == QLatin1String("message")) {
            if (!object.value(field).isDouble() && !object.value(field).isString())
                return QString();
            continue;
        }
        values << (object.value(field).isNull() ? QStringLiteral("null") : object.value(field).toString());
    }
    return values.join(QLatin1Char('|'));
}

} // namespace

class TestCliCommands : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    qint64 image_size_ = 0;

    QString path(QString const& name) const { return dir_.filePath(name); }

    void configure(QStringList const& configuration)
    {
        QProcess setup;
        setup.setProcessEnvironment(environment());
        setup.start(QStringLiteral(SIMULATOR_DIR "/dfu-util_simulator.sh"),
                    QStringList{"--dfu-util-command", "setup_prepared_config"} + configuration);
        QVERIFY(setup.waitForFinished(run_timeout_ms));
        QCOMPARE(setup.exitCode(), 0);
        QFile::remove(path(QStringLiteral("record")));
        QFile::remove(path(QStringLiteral("state/log")));
    }

    // No display, and every folder the tool or the simulator writes to is the test's own.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (char const* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        env.insert(QStringLiteral("TMPDIR"), path(QStringLiteral("tmp")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
        env.insert(QStringLiteral("VANTREL_SIMULATOR_STATE_DIR"), path(QStringLiteral("state")));
        env.insert(QStringLiteral("VANTREL_SIMULATOR_DIR"), path(QStringLiteral("standin")));
        env.insert(QStringLiteral("STANDIN_RECORD"), path(QStringLiteral("record")));
        return env;
    }

    QString read(QString const& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The tool's working directories left in its temporary folder.
    QStringList left_behind() const
    {
        return QDir(path(QStringLiteral("tmp"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // Starts the tool with the simulator, in a session of its own as a shell starts a job,
    // so that a signal can go to its whole process group as Ctrl-C sends it.
    void start(QProcess& tool, QStringList const& arguments, QByteArray const& write_ms = QByteArray())
    {
        QProcessEnvironment env = environment();
        if (!write_ms.isEmpty())
            env.insert(QStringLiteral("VANTREL_SIMULATOR_WRITE_MS"), QString::fromLatin1(write_ms));
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral("setsid"), QStringList{QStringLiteral(UPGRADE_CLI), "-s"} + arguments);
        QVERIFY(tool.waitForStarted());
    }

    bool simulator_noted(QByteArray const& word) const
    {
        return read(QStringLiteral("state/log")).toUtf8().contains(word);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        for (char const* folder : {"home", "tmp", "runtime", "state", "standin"})
            QVERIFY(QDir(dir_.path()).mkpath(QLatin1String(folder)));
        // The stand-in notes its arguments, then is the simulator.
        QFile standin(path(QStringLiteral("standin/dfu-util_simulator.sh")));
        QVERIFY(standin.open(QIODevice::WriteOnly));
        standin.write("#!/bin/sh\nprintf '%s\\n' \"$*\" >>\"$STANDIN_RECORD\"\nexec '" SIMULATOR_DIR
                      "/dfu-util_simulator.sh' \"$@\"\n");
        standin.close();
        QVERIFY(standin.setPermissions(standin.permissions() | QFileDevice::ExeOwner));
        image_size_ = QFileInfo(QStringLiteral(CARRIED_FIRMWARE)).size();
        QVERIFY(image_size_ > 2048);
    }

    void commands_data()
    {
        QTest::addColumn<QStringList>("configuration");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exit_code");
        // One summary per JSON line, in order (see summary()).
        QTest::addColumn<QStringList>("json");
        QTest::addColumn<QStringList>("device_commands");

        const QStringList read_ours{"upload_OTP " + ours, "upload_FW:2048 " + ours};
        const QStringList read_second{"upload_OTP " + second, "upload_FW:2048 " + second};
        const QStringList upgrade_ours = read_ours + QStringList{"download_FW " + ours} + read_ours
                                         + QStringList{"upload_FW:image " + ours};
        const QStringList none;

        QTest::newRow("list: ours and another product")
            << QStringList{"with-other-product"} << QStringList{"list", "--json"} << 0
            << QStringList{ours + "|M30|3.1.0|upgrade|null", second + "|Tor-20|3.2.0|refused|other product"}
            << read_ours + read_second;
        QTest::newRow("list: no device") << QStringList{"no-device"} << QStringList{"list", "--json"} << 2
                                         << none << none;
        QTest::newRow("list: a device without permission")
            << QStringList{"older-revision", "open=denied"} << QStringList{"list", "--json"} << 0
            << QStringList{"null|null|null|unusable|no permission"} << none;
        QTest::newRow("upgrade --all: ours upgraded, the other refused and never written")
            << QStringList{"with-other-product"} << QStringList{"upgrade", "--all", "--json"} << 3
            << QStringList{ours + "|M30|3.1.0|3.2.0|upgraded", second + "|Tor-20|3.2.0|null|refused"}
            << read_ours + read_second + QStringList{"download_FW " + ours} + read_ours
                   + QStringList{"upload_FW:image " + ours};
        QTest::newRow("upgrade: the one device") << QStringList{"older-revision"} << QStringList{"upgrade", "--json"}
                                                 << 0 << QStringList{ours + "|M30|3.1.0|3.2.0|upgraded"}
                                                 << upgrade_ours;
        QTest::newRow("upgrade: two devices without --serial: nothing written")
            << QStringList{"two-devices"} << QStringList{"upgrade", "--json"} << 2 << none << read_ours + read_second;
        QTest::newRow("upgrade --serial: only that one of two")
            << QStringList{"two-devices"} << QStringList{"upgrade", "--serial", second, "--json"} << 0
            << QStringList{second + "|M30|3.1.0|3.2.0|upgraded"}
            << read_ours + read_second
                   + QStringList{"download_FW " + second, "upload_OTP " + second, "upload_FW:2048 " + second,
                                 "upload_FW:image " + second};
        QTest::newRow("upgrade --serial: none with that serial")
            << QStringList{"older-revision"} << QStringList{"upgrade", "--serial", second} << 2 << none << read_ours;
        QTest::newRow("upgrade: no device") << QStringList{"no-device"} << QStringList{"upgrade", "--json"} << 2
                                            << none << none;
        QTest::newRow("upgrade: the carried revision is verified, not written")
            << QStringList{"carried-revision"} << QStringList{"upgrade", "--json"} << 0
            << QStringList{ours + "|M30|3.2.0|3.2.0|current"} << read_ours + QStringList{"upload_FW:image " + ours};
        QTest::newRow("upgrade: another product refused")
            << QStringList{"other-product"} << QStringList{"upgrade", "--json"} << 3
            << QStringList{ours + "|Tor-20|3.2.0|null|refused"} << read_ours;
        QTest::newRow("upgrade: blank identity refused")
            << QStringList{"blank-otp"} << QStringList{"upgrade", "--json"} << 3
            << QStringList{ours + "|null|null|null|refused"} << read_ours;
        QTest::newRow("upgrade: unreadable") << QStringList{"otp-read-fails"} << QStringList{"upgrade", "--json"} << 3
                                             << QStringList{ours + "|null|null|null|unusable"}
                                             << QStringList{"upload_OTP " + ours};
        QTest::newRow("upgrade: the write fails")
            << QStringList{"write-error"} << QStringList{"upgrade", "--json"} << 4
            << QStringList{ours + "|M30|3.1.0|null|write-failed"} << read_ours + QStringList{"download_FW " + ours};
        QTest::newRow("upgrade: the read-back differs")
            << QStringList{"read-back-differs"} << QStringList{"upgrade", "--json"} << 5
            << QStringList{ours + "|M30|3.1.0|3.2.0|differs"} << upgrade_ours;
        QTest::newRow("upgrade: leave unanswered after a whole write")
            << QStringList{"leave-error"} << QStringList{"upgrade", "--json"} << 0
            << QStringList{ours + "|M30|3.1.0|3.2.0|upgraded"} << upgrade_ours;
        QTest::newRow("upgrade: not back in time")
            << QStringList{"older-revision", "leave=gone"} << QStringList{"upgrade", "--json", "--timeout", "1"} << 6
            << QStringList{ours + "|M30|3.1.0|null|not-back"} << read_ours + QStringList{"download_FW " + ours};
        QTest::newRow("verify: an older revision differs, nothing written")
            << QStringList{"older-revision"} << QStringList{"verify", "--json"} << 5
            << QStringList{ours + "|M30|3.1.0|null|differs"} << read_ours + QStringList{"upload_FW:image " + ours};
        QTest::newRow("unknown command") << QStringList{"older-revision"} << QStringList{"flash"} << 1 << none << none;
        QTest::newRow("--serial with --all") << QStringList{"older-revision"}
                                             << QStringList{"upgrade", "--all", "--serial", ours} << 1 << none << none;
    }

    void commands()
    {
        QFETCH(QStringList, configuration);
        QFETCH(QStringList, arguments);
        QFETCH(int, exit_code);
        QFETCH(QStringList, json);
        QFETCH(QStringList, device_commands);

        configure(configuration);
        QProcess tool;
        start(tool, arguments);
        QVERIFY(tool.waitForFinished(run_timeout_ms));
        const QByteArray errors = tool.readAllStandardError();
        QVERIFY2(tool.exitStatus() == QProcess::NormalExit, errors.constData());
        QVERIFY2(tool.exitCode() == exit_code,
                 qPrintable(QStringLiteral("exit %1, expected %2\n").arg(tool.exitCode()).arg(exit_code) + errors));

        const bool listing = arguments.first() == QLatin1String("list");
        QStringList summaries;
        for (QByteArray const& line : tool.readAllStandardOutput().split('\n'))
            if (!line.isEmpty())
                summaries << summary(line, listing ? list_fields : outcome_fields);
        QCOMPARE(summaries, json);
        QCOMPARE(::device_commands(read(QStringLiteral("record")), image_size_), device_commands);
        // Something is always said to the person at the bench.
        QVERIFY(!errors.isEmpty());
        QCOMPARE(left_behind(), QStringList());
    }

    void version_and_help_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("printed");
        QTest::newRow("--version") << "--version" << QStringLiteral("vantrel-upgrade-cli " VANTREL_VERSION "\n");
        QTest::newRow("--help") << "--help" << "Exit status:";
    }

    void version_and_help()
    {
        QFETCH(QString, option);
        QFETCH(QString, printed);
        QProcess tool;
        start(tool, {option});
        QVERIFY(tool.waitForFinished(run_timeout_ms));
        QCOMPARE(tool.exitCode(), 0);
        const QString out = QString::fromUtf8(tool.readAllStandardOutput());
        QVERIFY2(option == QLatin1String("--help") ? out.contains(printed) : out == printed, qPrintable(out));
        QCOMPARE(read(QStringLiteral("record")), QString());
        QCOMPARE(left_behind(), QStringList());
    }

    // Ctrl-C reaches the whole process group. During the write it is finished, nothing
    // follows, and the status says the device is not verified; before any write, nothing
    // is written and the status is 130.
    void interrupted_data()
    {
        QTest::addColumn<QStringList>("configuration");
        QTest::addColumn<QStringList>("arguments");
        // The simulator's log word after which the signal is sent.
        QTest::addColumn<QByteArray>("signal_after");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QStringList>("device_commands");
        QTest::newRow("during the write")
            << QStringList{"older-revision"} << QStringList{"upgrade", "--json"} << QByteArray("download-start") << 6
            << QStringList{"upload_OTP " + ours, "upload_FW:2048 " + ours, "download_FW " + ours};
        QTest::newRow("while waiting for a device") << QStringList{"no-device"} << QStringList{"upgrade", "--wait"}
                                                    << QByteArray("list") << 130 << QStringList();
        QTest::newRow("watching, no device") << QStringList{"no-device"} << QStringList{"watch"} << QByteArray("list")
                                             << 0 << QStringList();
    }

    void interrupted()
    {
        QFETCH(QStringList, configuration);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, signal_after);
        QFETCH(int, exit_code);
        QFETCH(QStringList, device_commands);

        configure(configuration);
        QProcess tool;
        start(tool, arguments, slow_write_ms);
        QTRY_VERIFY_WITH_TIMEOUT(simulator_noted(signal_after), run_timeout_ms);
        QCOMPARE(::kill(-pid_t(tool.processId()), SIGINT), 0);
        QVERIFY(tool.waitForFinished(run_timeout_ms));
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tool.exitCode(), exit_code);
        if (signal_after == "download-start")
            QVERIFY2(simulator_noted("written"), "the write was not finished");
        QCOMPARE(::device_commands(read(QStringLiteral("record")), image_size_), device_commands);
        QCOMPARE(left_behind(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestCliCommands)
#include "test_cli_commands.moc"
