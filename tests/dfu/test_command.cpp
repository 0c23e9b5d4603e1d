// The command table and the runner: results, log lines and argument lists of real child runs, how children are set up, the write guard.
#include "dfu/child_output.h"
#include "dfu/command.h"
#include "dfu/dfu_util_link.h"
#include "dfu/writing_child.h"
#include "failure_kind_text.h"
#include "log_capture.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <memory>

using DFU::CmdID;

Q_DECLARE_METATYPE(DFU::CmdID)

namespace {

// The write guard's silence limit in these tests.
constexpr int guard_limit_ms = 3000;

// The logging stream's rendering of a program and its argument list.
QString quoted(QString const& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString quoted_list(QStringList const& items)
{
    QStringList parts;
    for (auto const& item : items)
        parts << quoted(item);
    return QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString start_line(QString const& program, QStringList const& args)
{
    return QStringLiteral("Start  ") + quoted(program) + QLatin1Char(' ') + quoted_list(args);
}

QString exit_line(int code, QString const& program, QStringList const& args, QString const& output)
{
    return QStringLiteral("Exit with %1 from %2 %3 returned: %4")
        .arg(code)
        .arg(quoted(program), quoted_list(args), quoted(output));
}

// A figure of this process from /proc/self/status, in KiB; -1 when not there.
qint64 status_kib(QByteArray const& field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray const& line : file.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Makes the peak resident size start again from the present one.
bool reset_peak_memory()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    return file.open(QIODevice::WriteOnly) && file.write("5") == 1;
}

// AddressSanitizer keeps freed memory back for a while: peak figures mean nothing there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool memory_figures_hold = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool memory_figures_hold = false;
#else
constexpr bool memory_figures_hold = true;
#endif
#else
constexpr bool memory_figures_hold = true;
#endif

QStringList read_lines(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<not written>")};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    lines.removeLast(); // after the last line feed
    return lines;
}

} // namespace

class TestCommand : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString record_file_;
    // A link of the standard table, started by its bare program name, made afresh for every case.
    std::unique_ptr<DFU::DfuUtilLink> link_;

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // A stand-in named like the real program, for runs that go by the table's name.
        QVERIFY(QFile::copy(QStringLiteral(HELPER_RECORD_ARGS), dir_.filePath(QStringLiteral("dfu-util"))));
        record_file_ = dir_.filePath(QStringLiteral("args.txt"));
        qputenv("VANTREL_RECORD_ARGS_TO", QFile::encodeName(record_file_));
    }

    void init()
    {
        link_ = std::make_unique<DFU::DfuUtilLink>(QString(), dir_.path());
        QFile::remove(record_file_);
    }

    void cleanup() { link_.reset(); }

    void display_text_of_a_command()
    {
        QCOMPARE(QString(link_->commands().at(DFU::list)), QStringLiteral("dfu-util(-d,0483,-l)"));
    }

    // Every row of the table as run with the program directory set: the exact argument
    // list, extras last, and the start line (none for the listing).
    void table_rows_run_as_given_data()
    {
        QTest::addColumn<CmdID>("id");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QStringList>("expected_args");

        QTest::newRow("version") << DFU::version << QStringList() << QStringList{"-V"};
        QTest::newRow("list") << DFU::list << QStringList() << QStringList{"-d", "0483", "-l"};
        QTest::newRow("upload_OTP") << DFU::upload_OTP << QStringList{"/x/uploaded_OTP.bin"}
                                    << QStringList{"-d", "0483", "-a", "2", "-s", "0x1FFF7800:512", "-U",
                                                   "/x/uploaded_OTP.bin"};
        QTest::newRow("upload_FW_info") << DFU::upload_FW_info << QStringList{"/x/uploaded_FW_info.bin"}
                                        << QStringList{"-d", "0483", "-a", "0", "-s", "0x08000000:2048", "-U",
                                                       "/x/uploaded_FW_info.bin"};
        QTest::newRow("upload_FW") << DFU::upload_FW
                                   << QStringList{"-s", "0x08000000:1000", "-U", "/x/uploaded_FW.bin"}
                                   << QStringList{"-d", "0483", "-a", "0", "-s", "0x08000000:1000", "-U",
                                                  "/x/uploaded_FW.bin"};
        QTest::newRow("download_FW") << DFU::download_FW << QStringList{"/x/firmware.bin"}
                                     << QStringList{"-d", "0483", "-a", "0", "-s", "0x08000000:leave", "-D",
                                                    "/x/firmware.bin"};
        QTest::newRow("setup_prepared_config, no arguments")
            << DFU::setup_prepared_config << QStringList() << QStringList();
        QTest::newRow("setup_prepared_config, caller's arguments")
            << DFU::setup_prepared_config << QStringList{"scenario", "two words"}
            << QStringList{"scenario", "two words"};
    }

    void table_rows_run_as_given()
    {
        QFETCH(CmdID, id);
        QFETCH(QStringList, extra);
        QFETCH(QStringList, expected_args);

        link_->program_dir() = dir_.path();
        LogCapture log;
        const DFU::CommandResult result = link_->run_command(id, extra);

        QCOMPARE(result.exit_code, 0);
        QVERIFY(result.ok());
        QCOMPARE(read_lines(record_file_), expected_args);
        const QStringList expected_log = id == DFU::list
            ? QStringList()
            : QStringList{start_line(dir_.filePath(QStringLiteral("dfu-util")), expected_args)};
        QCOMPARE(log.lines(), expected_log);
    }

    // With no directory set, the bare table value is started, found through PATH.
    void bare_program_name_without_directory()
    {
        const QByteArray saved_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(dir_.path()) + ':' + saved_path);
        LogCapture log;
        const DFU::CommandResult result = link_->run_command(DFU::version, {});
        qputenv("PATH", saved_path);

        QCOMPARE(result.exit_code, 0);
        QCOMPARE(read_lines(record_file_), QStringList{"-V"});
        QCOMPARE(log.lines(), QStringList{start_line(QStringLiteral("dfu-util"), {"-V"})});
    }

    void results_and_log_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("exit_logged");
        // What the child wrote to standard error; logged on a line of its own after the exit line.
        QTest::addColumn<QString>("errors");
        // Why the run does not count, for the log of whoever tells it.
        QTest::addColumn<DFU::FailureKind>("kind");
        QTest::addColumn<QString>("failure");

        const auto none = DFU::FailureKind::none;
        const auto status = DFU::FailureKind::exit_status;
        QTest::newRow("exit 0") << HELPER_EXIT_WITH << QStringList{"0", "all well"} << 0 << "all well" << false << ""
                                << none << "";
        QTest::newRow("exit 74") << HELPER_EXIT_WITH << QStringList{"74", "No DFU capable USB device available"}
                                 << 74 << "No DFU capable USB device available" << true << "" << status
                                 << "dfu-util exited with status 74";
        QTest::newRow("killed by a signal") << HELPER_KILLED_BY_SIGNAL << QStringList{"half way"} << -1
                                            << "half way" << true << "" << DFU::FailureKind::crashed
                                            << "dfu-util did not end by itself";
        QTest::newRow("NUL byte cuts the output") << HELPER_OUTPUT_WITH_NUL << QStringList{"before", "after"}
                                                  << 0 << "before" << false << "" << none << "";
        QTest::newRow("NUL byte first") << HELPER_OUTPUT_WITH_NUL << QStringList{"", "after"} << 0 << ""
                                        << false << "" << none << "";
        // Standard error is dfu-util's channel for warnings and errors: never part of the
        // output that is parsed, and not of the output that the exit line shows.
        QTest::newRow("standard error kept out")
            << HELPER_BOTH_STREAMS << QStringList{"0", "Found DFU. ", "dfu-util: Cannot open DFU device. "}
            << 0 << "Found DFU. Found DFU. Found DFU. " << false
            << "dfu-util: Cannot open DFU device. dfu-util: Cannot open DFU device. dfu-util: Cannot open DFU device. "
            << none << "";
        QTest::newRow("standard error kept out of the exit line")
            << HELPER_BOTH_STREAMS << QStringList{"74", "Found DFU. ", "dfu-util: Cannot open DFU device. "}
            << 74 << "Found DFU. Found DFU. Found DFU. " << true
            << "dfu-util: Cannot open DFU device. dfu-util: Cannot open DFU device. dfu-util: Cannot open DFU device. "
            << status << "dfu-util exited with status 74";
    }

    void results_and_log()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QFETCH(int, exit_code);
        QFETCH(QString, output);
        QFETCH(bool, exit_logged);
        QFETCH(QString, errors);
        QFETCH(DFU::FailureKind, kind);
        QFETCH(QString, failure);

        link_->commands()[DFU::upload_OTP] = {program, args};
        LogCapture log;
        const DFU::CommandResult result = link_->run_command(DFU::upload_OTP, {});

        QCOMPARE(result.exit_code, exit_code);
        QCOMPARE(result.output, output);
        QCOMPARE(result.errors, errors);
        QCOMPARE(result.failure.kind(), kind);
        QCOMPARE(result.failure.text(), failure);
        QCOMPARE(result.ok(), kind == DFU::FailureKind::none);
        QStringList expected_log{start_line(program, args)};
        if (exit_logged)
            expected_log << exit_line(exit_code, program, args, output);
        if (exit_logged && !errors.isEmpty())
            expected_log << QStringLiteral("Its standard error: \"%1\"").arg(errors);
        QCOMPARE(log.lines(), expected_log);
    }

    // Lines are handed over while the child still runs: the child waits, up to a bound,
    // for the handler to have seen its first line before it prints the second.
    void lines_are_streamed_while_the_child_runs()
    {
        const QString seen = dir_.filePath(QStringLiteral("seen"));
        QFile::remove(seen);
        const QString script = QStringLiteral(
            "printf 'Erase 5%%\\rErase 100%%\\n' ; printf 'oops\\n' >&2 ; i=0 ; "
            "while [ ! -e \"$1\" ] && [ $i -lt 100 ] ; do sleep 0.05 ; i=$((i+1)) ; done ; "
            "if [ -e \"$1\" ] ; then printf 'Download 50%%\\rDone' ; else printf 'late' ; fi");
        link_->commands()[DFU::version] = {QStringLiteral("/bin/sh"),
                                           {QStringLiteral("-c"), script, QStringLiteral("sh")}};
        QStringList lines;
        const DFU::CommandResult result = link_->run_command(DFU::version, {seen}, [&](QString const& line) {
            lines << line;
            QFile mark(seen);
            mark.open(QIODevice::WriteOnly);
        });
        QCOMPARE(result.exit_code, 0);
        QCOMPARE(lines, QStringList({"Erase 5%", "Erase 100%", "Download 50%", "Done"}));
        // Standard output alone stays the output; standard error has a field of its own.
        QCOMPARE(result.output, QStringLiteral("Erase 5%\rErase 100%\nDownload 50%\rDone"));
        QCOMPARE(result.errors, QStringLiteral("oops\n"));
    }

    // A child that floods both streams: the runner keeps the start of standard output
    // (and counts the run as failed when there was more, keeping what the child itself
    // said), the end of standard error (where dfu-util's complaint comes), logs neither
    // whole, and holds little memory.
    void flooding_child_data()
    {
        QTest::addColumn<int>("child_exit");
        QTest::addColumn<DFU::FailureKind>("kind");
        QTest::addColumn<bool>("with_line_handler");
        QTest::newRow("exits 0: failed by its output") << 0 << DFU::FailureKind::output_overflow << false;
        QTest::newRow("exits 74, lines followed") << 74 << DFU::FailureKind::exit_status << true;
    }

    void flooding_child()
    {
        QFETCH(int, child_exit);
        QFETCH(DFU::FailureKind, kind);
        QFETCH(bool, with_line_handler);
        constexpr int flood_mib = 48;
        constexpr qint64 memory_growth_bound_kib = 20 * 1024;

        link_->commands()[DFU::upload_OTP] = {HELPER_FLOOD,
                                              {QString::number(flood_mib), QString::number(child_exit)}};
        const bool peak_reset = reset_peak_memory();
        const qint64 rss_before = status_kib("VmRSS");
        int lines_seen = 0;
        QString last_line;
        QStringList lines;
        DFU::CommandResult result;
        {
            LogCapture log;
            result = with_line_handler ? link_->run_command(DFU::upload_OTP, {}, [&](QString const& line) {
                ++lines_seen;
                last_line = line;
            })
                                       : link_->run_command(DFU::upload_OTP, {});
            lines = log.lines();
        }
        const qint64 peak = status_kib("VmHWM");

        QCOMPARE(result.exit_code, child_exit);
        QCOMPARE(result.failure.kind(), kind);
        QCOMPARE(result.output.size(), DFU::max_standard_output_bytes);
        QVERIFY(result.output.startsWith(QLatin1String("flooding line of a noisy child\n")));
        QCOMPARE(result.errors.size(), DFU::max_standard_error_bytes);
        QVERIFY(result.errors.endsWith(QLatin1String("\nend of errors\n")));
        if (with_line_handler) {
            QVERIFY(lines_seen > flood_mib * 1024 * 1024 / 64);
            QCOMPARE(last_line, QStringLiteral("end of output"));
        }

        QVERIFY2(std::any_of(lines.begin(), lines.end(),
                             [](QString const& line) { return line.contains(QLatin1String("the run counts as failed")); }),
                 qPrintable(lines.join('\n').left(2000)));
        for (QString const& line : lines)
            QVERIFY2(line.size() < 2 * DFU::max_logged_child_text_chars, qPrintable(line.left(200)));
        QVERIFY(std::any_of(lines.begin(), lines.end(),
                            [](QString const& line) { return line.contains(QLatin1String("more characters not logged")); }));

        if (!memory_figures_hold || !peak_reset || rss_before < 0 || peak < 0)
            QSKIP("peak memory cannot be measured here");
        qInfo("peak resident memory grew by %lld KiB", peak - rss_before);
        QVERIFY2(peak - rss_before < memory_growth_bound_kib, qPrintable(QString::number(peak - rss_before)));
    }

    // A line that never ends is handed on cut to its bound, and the lines after it as
    // they are; the splitter does not go back over what it has looked at.
    void endless_line()
    {
        link_->commands()[DFU::upload_FW] = {HELPER_ENDLESS_LINE, {QStringLiteral("8")}};
        QStringList lines;
        const DFU::CommandResult result =
            link_->run_command(DFU::upload_FW, {}, [&](QString const& line) { lines << line; });
        QCOMPARE(result.exit_code, 0);
        QCOMPARE(result.failure.kind(), DFU::FailureKind::output_overflow);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].size(), DFU::max_line_bytes);
        QVERIFY(lines[0].startsWith(QLatin1String("Upload\t[====")));
        QCOMPARE(lines[1], QStringLiteral("Upload done."));
    }

    // The run that writes the device leads a session of its own (no terminal's hang-up or
    // interrupt, nor a signal to the tool's group, reaches it), ignores those signals all
    // the same and SIGPIPE too (output the tool can no longer read does not end it), and
    // holds no pipe to the tool on its standard input. A read only leads a group of its own.
    void children_are_set_up_by_their_role_data()
    {
        QTest::addColumn<CmdID>("id");
        QTest::addColumn<bool>("writes_device");
        QTest::newRow("download") << DFU::download_FW << true;
        QTest::newRow("read") << DFU::upload_OTP << false;
        QTest::newRow("listing") << DFU::list << false;
    }

    void children_are_set_up_by_their_role()
    {
        QFETCH(CmdID, id);
        QFETCH(bool, writes_device);
        link_->commands()[id] = {QStringLiteral(HELPER_CHILD_STATE), {}};
        const DFU::CommandResult result = link_->run_command(id, {});
        QCOMPARE(result.exit_code, 0);

        QMap<QString, QString> state;
        for (QString const& field : result.output.trimmed().split(QLatin1Char(' ')))
            state.insert(field.section(QLatin1Char('='), 0, 0), field.section(QLatin1Char('='), 1));
        const QString pid = state.value(QStringLiteral("pid"));
        QVERIFY2(!pid.isEmpty(), qPrintable(result.output));
        QCOMPARE(state.value(QStringLiteral("pgid")), pid);
        QCOMPARE(state.value(QStringLiteral("sid")) == pid, writes_device);
        bool ok = false;
        const qulonglong ignored = state.value(QStringLiteral("ignored")).toULongLong(&ok, 16);
        QVERIFY2(ok, qPrintable(result.output));
        auto bit = [](int signal_number) { return 1ULL << (signal_number - 1); };
        const qulonglong detached = bit(SIGHUP) | bit(SIGINT) | bit(SIGTERM) | bit(SIGQUIT) | bit(SIGPIPE);
        if (writes_device) {
            QCOMPARE(ignored & detached, detached);
            QCOMPARE(state.value(QStringLiteral("stdin")), QStringLiteral("/dev/null"));
        } else {
            QCOMPARE(ignored & bit(SIGPIPE), 0ULL);
        }
    }

    // A download that prints nothing for the guard's limit is ended with all it started,
    // as is one whose end is requested; a download that keeps printing, or a read, is
    // not. The limit is long beside the ticker's pace, so a loaded machine cannot fake
    // a silence.
    void write_guard_data()
    {
        QTest::addColumn<CmdID>("id");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("end_requested");
        QTest::addColumn<bool>("ended");
        QTest::addColumn<QString>("logged");
        const int limit_s = guard_limit_ms / 1000;
        QTest::newRow("silent download") << DFU::download_FW << HELPER_SLEEPER << QStringList{"120"} << false << true
                                         << QStringLiteral("dfu-util printed nothing for %1 s: ending the firmware "
                                                           "download")
                                                .arg(limit_s);
        QTest::newRow("download that keeps printing")
            << DFU::download_FW << HELPER_TICKER << QStringList{QString::number(limit_s * 15), "100"} << false
            << false << QString();
        QTest::newRow("end requested") << DFU::download_FW << HELPER_SLEEPER << QStringList{"120"} << true << true
                                       << QStringLiteral("Ending the firmware download: its end was requested");
        QTest::newRow("a read is no download")
            << DFU::upload_FW << HELPER_SLEEPER << QStringList{QString::number(limit_s + 1)} << false << false
            << QString();
    }

    void write_guard()
    {
        QFETCH(CmdID, id);
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QFETCH(bool, end_requested);
        QFETCH(bool, ended);
        QFETCH(QString, logged);
        link_->commands()[id] = {program, args};
        DFU::WriteGuard guard(guard_limit_ms);
        if (end_requested)
            guard.request_end();
        LogCapture log;
        const DFU::CommandResult result = link_->run_command(id, {}, DFU::OutputLineHandler(), &guard);
        QCOMPARE(result.ended_by_tool(), ended);
        QCOMPARE(result.failure.kind(), ended ? DFU::FailureKind::ended_by_tool : DFU::FailureKind::none);
        QCOMPARE(result.exit_code, ended ? -1 : 0);
        if (!logged.isEmpty())
            QVERIFY2(log.lines().contains(logged), qPrintable(log.lines().join('\n')));
        QCOMPARE(log.lines_starting_with(QStringLiteral("dfu-util printed nothing")).isEmpty(),
                 !logged.startsWith(QLatin1String("dfu-util printed nothing")));
    }

    void silence_limit_from_environment_data()
    {
        QTest::addColumn<QByteArray>("value"); // null: unset
        QTest::addColumn<int>("limit_ms");
        QTest::newRow("unset") << QByteArray() << DFU::download_silence_limit_ms;
        QTest::newRow("shortened") << QByteArray("2500") << 2500;
        QTest::newRow("zero") << QByteArray("0") << DFU::download_silence_limit_ms;
        QTest::newRow("negative") << QByteArray("-5") << DFU::download_silence_limit_ms;
        QTest::newRow("not a number") << QByteArray("soon") << DFU::download_silence_limit_ms;
    }

    void silence_limit_from_environment()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, limit_ms);
        if (value.isNull())
            qunsetenv(DFU::download_silence_limit_variable);
        else
            qputenv(DFU::download_silence_limit_variable, value);
        QCOMPARE(DFU::download_silence_limit_from_environment(), limit_ms);
        qunsetenv(DFU::download_silence_limit_variable);
    }

    void program_that_cannot_start_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("missing") << dir_.filePath(QStringLiteral("no-such-program"));
        const QString not_executable = dir_.filePath(QStringLiteral("not-executable"));
        QFile file(not_executable);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nexit 0\n");
        file.close();
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QTest::newRow("not executable") << not_executable;
    }

    void program_that_cannot_start()
    {
        QFETCH(QString, program);

        link_->commands()[DFU::version] = {program, {"-V"}};
        LogCapture log;
        const DFU::CommandResult result = link_->run_command(DFU::version, {});

        QCOMPARE(result.exit_code, -1);
        QCOMPARE(result.failure.kind(), DFU::FailureKind::not_started);
        QVERIFY2(result.failure.text().startsWith(program + QStringLiteral(" could not be started: ")),
                 qPrintable(result.failure.text()));
        QCOMPARE(result.output, QString());
        const QStringList lines = log.lines();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], start_line(program, {"-V"}));
        QVERIFY2(lines[1].startsWith(QStringLiteral("Failed to start ")), qPrintable(lines[1]));
    }
};

QTEST_GUILESS_MAIN(TestCommand)
#include "test_command.moc"
