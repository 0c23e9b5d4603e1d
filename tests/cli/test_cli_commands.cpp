// vantrel-upgrade-cli run as a bench runs it, with no display, against the simulated dfu-util behind a
// stand-in that writes down every command: exit statuses, JSON objects, and which device commands ran
// with which serial.
#include "version.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>

namespace {

const QString ours = QStringLiteral("3276365D3133");
const QString second = QStringLiteral("2059386B4E31");
// Upper bound for one run, so that a hung tool fails the test instead of blocking it.
constexpr int run_timeout_ms = 120000;
// A write that prints nothing for this long is ended in these tests (60 s otherwise).
const QString silence_limit_ms = QStringLiteral("3000");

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
    // so that a signal can go to its whole process group as Ctrl-C sends it; `more` adds
    // to its environment.
    void start(QProcess& tool, QStringList const& arguments, QProcessEnvironment const& more = QProcessEnvironment())
    {
        QProcessEnvironment env = environment();
        env.insert(more);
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
        // The stand-in notes its arguments, then is the simulator; with STANDIN_HANG set, the
        // execution test hangs instead (its process id in that file), as start-up may.
        QFile standin(path(QStringLiteral("standin/dfu-util_simulator.sh")));
        QVERIFY(standin.open(QIODevice::WriteOnly));
        standin.write("#!/bin/sh\nprintf '%s\\n' \"$*\" >>\"$STANDIN_RECORD\"\n"
                      "if [ -n \"$STANDIN_HANG\" ] && [ \"$2\" = version ]; then echo $$ >\"$STANDIN_HANG\"; exec sleep 300; fi\n"
                      "exec '" SIMULATOR_DIR "/dfu-util_simulator.sh' \"$@\"\n");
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
        QTest::newRow("list: a device that could not be read")
            << QStringList{"otp-read-fails"} << QStringList{"list", "--json"} << 0
            << QStringList{ours + "|null|null|unusable|unreadable"} << QStringList{"upload_OTP " + ours};
        QTest::newRow("list: the listing fails") << QStringList{"older-revision", "listing=fail"}
                                                 << QStringList{"list", "--json"} << 7 << none << none;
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

    // Ctrl-C reaches the whole process group; a hang-up (the terminal or ssh session
    // closed) is taken like it. During the write it is finished, nothing follows, and the
    // status says the device is not verified; three Ctrl-C end the write, and the status
    // says it failed. Before any write, nothing is written and the status is 130. The
    // simulated download waits at its gate until the tool has taken every signal.
    void interrupted_data()
    {
        QTest::addColumn<QStringList>("configuration");
        QTest::addColumn<QStringList>("arguments");
        // The simulator's log word after which the signals are sent.
        QTest::addColumn<QByteArray>("signal_after");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QStringList>("json");
        QTest::addColumn<QStringList>("device_commands");
        const QStringList written{"upload_OTP " + ours, "upload_FW:2048 " + ours, "download_FW " + ours};
        QTest::newRow("during the write") << QStringList{"older-revision", "download=wait"}
                                          << QStringList{"upgrade", "--json"} << QByteArray("download waits")
                                          << QStringList{"INT"} << 6
                                          << QStringList{ours + "|M30|3.1.0|null|not-back"} << written;
        QTest::newRow("hang-up during the write")
            << QStringList{"older-revision", "download=wait"} << QStringList{"upgrade", "--json"}
            << QByteArray("download waits") << QStringList{"HUP"} << 6 << QStringList{ours + "|M30|3.1.0|null|not-back"}
            << written;
        QTest::newRow("three Ctrl-C during the write end it")
            << QStringList{"older-revision", "download=wait"} << QStringList{"upgrade", "--json"}
            << QByteArray("download waits") << QStringList{"INT", "INT", "INT"} << 4
            << QStringList{ours + "|M30|3.1.0|null|write-failed"} << written;
        QTest::newRow("while waiting for a device")
            << QStringList{"no-device"} << QStringList{"upgrade", "--wait"} << QByteArray("list") << QStringList{"INT"}
            << 130 << QStringList() << QStringList();
        QTest::newRow("watching, no device") << QStringList{"no-device"} << QStringList{"watch"} << QByteArray("list")
                                             << QStringList{"INT"} << 0 << QStringList() << QStringList();
    }

    void interrupted()
    {
        QFETCH(QStringList, configuration);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, signal_after);
        QFETCH(QStringList, sent);
        QFETCH(int, exit_code);
        QFETCH(QStringList, json);
        QFETCH(QStringList, device_commands);

        configure(configuration);
        QFile::remove(path(QStringLiteral("state/download-go")));
        QProcess tool;
        start(tool, arguments);
        QTRY_VERIFY_WITH_TIMEOUT(simulator_noted(signal_after), run_timeout_ms);
        QByteArray errors;
        // Waits until the tool has said `words` on standard error (it took the signal), or
        // has ended.
        auto said = [&tool, &errors](QByteArray const& words) {
            QElapsedTimer waited;
            waited.start();
            while (!errors.contains(words) && waited.elapsed() < run_timeout_ms && tool.state() == QProcess::Running) {
                tool.waitForReadyRead(100);
                errors += tool.readAllStandardError();
            }
            return errors.contains(words);
        };
        // What the tool says when it takes the first, second and third signal.
        const QList<QByteArray> answers{"Interrupted", "A third Ctrl-C within 5 s ends it now",
                                        "third interrupt within 5 s: ending the firmware download now"};
        for (int i = 0; i < sent.size(); ++i) {
            QCOMPARE(::kill(-pid_t(tool.processId()), sent.at(i) == QLatin1String("HUP") ? SIGHUP : SIGINT), 0);
            QVERIFY2(said(answers.at(i)), errors.constData());
        }
        const bool waiting_write = configuration.contains(QStringLiteral("download=wait"));
        const bool forced = sent.size() == 3;
        // Nothing but the tool's own decision has ended the write so far: it goes on.
        if (waiting_write && !forced) {
            QVERIFY(!simulator_noted("written"));
            QFile go(path(QStringLiteral("state/download-go")));
            QVERIFY(go.open(QIODevice::WriteOnly));
        }
        // It may have ended already while its words were read.
        QVERIFY(tool.state() == QProcess::NotRunning || tool.waitForFinished(run_timeout_ms));
        errors += tool.readAllStandardError();
        QVERIFY2(tool.exitStatus() == QProcess::NormalExit, errors.constData());
        QVERIFY2(tool.exitCode() == exit_code,
                 qPrintable(QStringLiteral("exit %1, expected %2\n").arg(tool.exitCode()).arg(exit_code) + errors));
        QCOMPARE(simulator_noted("written"), waiting_write && !forced);
        const QByteArray out = tool.readAllStandardOutput();
        QStringList summaries;
        for (QByteArray const& line : out.split('\n'))
            if (!line.isEmpty())
                summaries << summary(line, outcome_fields);
        QCOMPARE(summaries, json);
        if (forced)
            QVERIFY2(out.contains("the write was ended on request"), out.constData());
        QCOMPARE(::device_commands(read(QStringLiteral("record")), image_size_), device_commands);
        QCOMPARE(left_behind(), QStringList());
        QFile::remove(path(QStringLiteral("state/download-go")));
    }

    // A bench's scene: the written device does not come back, and another one that already
    // runs the carried firmware is connected in its place. The other is never read back
    // for the write: the written device is not verified (not-back, 6), and nothing says
    // that it was upgraded.
    void swap_after_write_is_not_verified()
    {
        configure({"older-revision", "leave=gone"});
        QProcess tool;
        start(tool, {"upgrade", "--json", "--timeout", "4"});
        QTRY_VERIFY_WITH_TIMEOUT(simulator_noted("written " + ours.toUtf8()), run_timeout_ms);
        // The other device, put in the written one's place without clearing the record.
        QProcess swap;
        swap.setProcessEnvironment(environment());
        swap.start(QStringLiteral(SIMULATOR_DIR "/dfu-util_simulator.sh"),
                   {"--dfu-util-command", "setup_prepared_config", "carried-revision", "serial=" + second});
        QVERIFY(swap.waitForFinished(run_timeout_ms));
        QCOMPARE(swap.exitCode(), 0);
        QVERIFY(tool.waitForFinished(run_timeout_ms));
        const QByteArray errors = tool.readAllStandardError();
        QCOMPARE(tool.exitCode(), 6);
        QStringList summaries;
        for (QByteArray const& line : tool.readAllStandardOutput().split('\n'))
            if (!line.isEmpty())
                summaries << summary(line, outcome_fields);
        QCOMPARE(summaries, QStringList{ours + "|M30|3.1.0|null|not-back"});
        QVERIFY2(!errors.contains("read back and verified"), errors.constData());
        for (QString const& command : ::device_commands(read(QStringLiteral("record")), image_size_))
            QVERIFY2(!command.endsWith(second), qPrintable(command));
        QCOMPARE(left_behind(), QStringList());
    }

    // Start-up can hang (here dfu-util's execution test): a first signal waits for it and
    // says so, a second one ends the program at once, its working directory removed. What
    // the signal handler says is in the user's language.
    void second_signal_during_start_up_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("first_words");
        QTest::addColumn<QByteArray>("second_words");
        QTest::newRow("English") << QString() << QByteArray("vantrel-upgrade-cli: start-up is not done yet")
                                 << QByteArray("vantrel-upgrade-cli: a second signal before start-up was done: "
                                               "ending now");
        QTest::newRow("German") << "de_DE.UTF-8"
                                << QByteArray("vantrel-upgrade-cli: der Start ist noch nicht abgeschlossen")
                                << QByteArray("vantrel-upgrade-cli: ein zweites Signal vor Abschluss des Starts: "
                                              "Ende jetzt");
    }

    void second_signal_during_start_up()
    {
        QFETCH(QString, locale);
        QFETCH(QByteArray, first_words);
        QFETCH(QByteArray, second_words);
        configure({"older-revision"});
        const QString hang_pid = path(QStringLiteral("hang-pid"));
        QFile::remove(hang_pid);
        QProcessEnvironment hang;
        hang.insert(QStringLiteral("STANDIN_HANG"), hang_pid);
        if (!locale.isEmpty())
            hang.insert(QStringLiteral("LC_ALL"), locale);
        QProcess tool;
        start(tool, {"list"}, hang);
        QTRY_VERIFY_WITH_TIMEOUT(!read(QStringLiteral("hang-pid")).trimmed().isEmpty(), run_timeout_ms);
        const pid_t hanging = pid_t(read(QStringLiteral("hang-pid")).trimmed().toLongLong());
        QByteArray errors;
        auto said = [&tool, &errors](QByteArray const& words) {
            QElapsedTimer waited;
            waited.start();
            while (!errors.contains(words) && waited.elapsed() < run_timeout_ms && tool.state() == QProcess::Running) {
                tool.waitForReadyRead(100);
                errors += tool.readAllStandardError();
            }
            return errors.contains(words);
        };
        QCOMPARE(::kill(-pid_t(tool.processId()), SIGINT), 0);
        QVERIFY2(said(first_words), errors.constData());
        QCOMPARE(::kill(-pid_t(tool.processId()), SIGINT), 0);
        QVERIFY(tool.state() == QProcess::NotRunning || tool.waitForFinished(run_timeout_ms));
        errors += tool.readAllStandardError();
        ::kill(hanging, SIGKILL);
        QVERIFY2(errors.contains(second_words), errors.constData());
        // Ended by the signal, as if it were not handled.
        QCOMPARE(tool.exitStatus(), QProcess::CrashExit);
        QCOMPARE(left_behind(), QStringList());
    }

    // A write that falls silent is ended by the tool, with the simulated dfu-util it ran,
    // and told as a failed write.
    void silent_write_is_ended()
    {
        configure({"older-revision", "download=hang"});
        QProcess tool;
        QProcessEnvironment limit;
        limit.insert(QStringLiteral("VANTREL_DOWNLOAD_SILENCE_LIMIT_MS"), silence_limit_ms);
        start(tool, {"upgrade", "--json"}, limit);
        QVERIFY(tool.waitForFinished(run_timeout_ms));
        const QByteArray errors = tool.readAllStandardError();
        QVERIFY2(tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 4, errors.constData());
        const QByteArray line = tool.readAllStandardOutput().trimmed();
        QCOMPARE(summary(line, outcome_fields), ours + "|M30|3.1.0|null|write-failed");
        QVERIFY2(line.contains("dfu-util printed nothing for too long"), line.constData());
        QVERIFY2(errors.contains("dfu-util printed nothing for too long"), errors.constData());
        QCOMPARE(::device_commands(read(QStringLiteral("record")), image_size_),
                 (QStringList{"upload_OTP " + ours, "upload_FW:2048 " + ours, "download_FW " + ours}));
        // The hanging dfu-util was ended with the tool's decision, not left behind.
        const QRegularExpression hang(QStringLiteral("download hangs pid=(\\d+)"));
        const QRegularExpressionMatch hung = hang.match(read(QStringLiteral("state/log")));
        QVERIFY2(hung.hasMatch(), "the download did not hang");
        const pid_t pid = pid_t(hung.captured(1).toLongLong());
        QTRY_VERIFY_WITH_TIMEOUT(::kill(pid, 0) != 0 && errno == ESRCH, run_timeout_ms);
        QCOMPARE(left_behind(), QStringList());
    }

    // One tool per user, window or command line: while another holds the lock, the command
    // line runs no dfu-util at all, says which process runs, and ends as unable to work.
    void second_instance_does_nothing()
    {
        configure({"older-revision"});
        QProcess holder;
        holder.start(QStringLiteral(HELPER_HOLD_LOCK),
                     {path(QStringLiteral("runtime/vantrel-upgrade-tool.lock")), QStringLiteral("hold")});
        QVERIFY(holder.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(holder.canReadLine() || holder.state() != QProcess::Running, run_timeout_ms);
        QCOMPARE(holder.readLine().trimmed(), QByteArray("taken"));

        QProcess tool;
        start(tool, {"upgrade", "--json"});
        QVERIFY(tool.waitForFinished(run_timeout_ms));
        const QByteArray errors = tool.readAllStandardError();
        QVERIFY2(tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 7, errors.constData());
        QVERIFY2(errors.contains(QStringLiteral("the upgrade tool is already running (process %1")
                                     .arg(holder.processId())
                                     .toUtf8()),
                 errors.constData());
        QCOMPARE(tool.readAllStandardOutput(), QByteArray());
        QCOMPARE(read(QStringLiteral("record")), QString());
        QCOMPARE(left_behind(), QStringList());

        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(run_timeout_ms));
        // Once the other has gone, the command line works.
        QProcess next;
        start(next, {"list"});
        QVERIFY(next.waitForFinished(run_timeout_ms));
        QCOMPARE(next.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestCliCommands)
#include "test_cli_commands.moc"
