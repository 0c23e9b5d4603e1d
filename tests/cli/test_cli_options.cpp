// The command line's arguments read into a command and its options, or into the reason they are wrong.
#include "cli/cli_options.h"

#include <QtTest>

// Table-driven test of parse_cli_arguments: each row gives the arguments after the program name,
// the outcome it must reach, and what must be read, written as one string so that a single
// comparison checks every option at once.
class TestCliOptions : public QObject {
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // "run list", "help", "version", or "error" for a usage error.
        QTest::addColumn<QString>("outcome");
        // What was read: "serial=… all wait timeout=… report=… json simulator"; for a
        // usage error, what it says (when given).
        QTest::addColumn<QString>("options");

        // A bare command sets nothing but the timeout, which reads 60 seconds when no --timeout is
        // given.
        QTest::newRow("list") << QStringList{"list"} << "run list" << "timeout=60";
        QTest::newRow("upgrade one by serial, JSON, simulator")
            << QStringList{"-s", "upgrade", "--serial", "3276365D3133", "--json"} << "run upgrade"
            << "serial=3276365D3133 timeout=60 json simulator";
        QTest::newRow("upgrade all, waiting")
            << QStringList{"upgrade", "--all", "--wait", "--timeout", "5"} << "run upgrade" << "all wait timeout=5";
        QTest::newRow("watch with a report") << QStringList{"watch", "--report", "bench.jsonl"} << "run watch"
                                             << "timeout=60 report=bench.jsonl";
        // An unknown option is a usage error even when --help is also given; --help does not win
        // over it.
        QTest::newRow("an unknown option beside --help") << QStringList{"upgrade", "--frobnicate", "--help"} << "error" << "";
        QTest::newRow("-h") << QStringList{"-h"} << "help" << "";
        // --version still gives the version outcome when a command follows it.
        QTest::newRow("--version") << QStringList{"--version", "list"} << "version" << "";
        // Options without a command are a usage error.
        QTest::newRow("no command") << QStringList{"--json"} << "error" << "";
        QTest::newRow("unknown command") << QStringList{"flash"} << "error" << "";
        QTest::newRow("two commands") << QStringList{"list", "upgrade"} << "error" << "";
        QTest::newRow("unknown option") << QStringList{"list", "--frobnicate"} << "error" << "";
        QTest::newRow("--serial and --all") << QStringList{"upgrade", "--all", "--serial", "A"} << "error" << "";
        QTest::newRow("--serial without a value") << QStringList{"upgrade", "--serial"} << "error" << "";
        QTest::newRow("--serial with list") << QStringList{"list", "--serial", "A"} << "error" << "";
        QTest::newRow("--all with watch") << QStringList{"watch", "--all"} << "error" << "";
        QTest::newRow("--report with upgrade") << QStringList{"upgrade", "--report", "x"} << "error" << "";
        // Seconds from one to a day: the milliseconds of more would not fit the timers.
        const QString timeout_range = QStringLiteral("--timeout takes a number of seconds from 1 to 86400 (a day), not '%1'");
        // Each rejected timeout is quoted in the message exactly as typed, so `%1` takes the
        // argument string, not a parsed number.
        QTest::newRow("--timeout 0") << QStringList{"upgrade", "--timeout", "0"} << "error" << timeout_range.arg("0");
        QTest::newRow("--timeout not a number") << QStringList{"upgrade", "--timeout", "1m"} << "error"
                                                << timeout_range.arg("1m");
        QTest::newRow("--timeout 1") << QStringList{"upgrade", "--timeout", "1"} << "run upgrade" << "timeout=1";
        QTest::newRow("--timeout a day") << QStringList{"upgrade", "--timeout", "86400"} << "run upgrade"
                                         << "timeout=86400";
        QTest::newRow("--timeout a day and a second")
            << QStringList{"upgrade", "--timeout", "86401"} << "error" << timeout_range.arg("86401");
        // 2147484 seconds is 2147484000 ms, just above 2147483647, the largest 32-bit signed int,
        // so the milliseconds would wrap; the range check must reject it before any
        // multiplication.
        QTest::newRow("--timeout whose milliseconds wrap round")
            << QStringList{"upgrade", "--timeout", "2147484"} << "error" << timeout_range.arg("2147484");
        // A value too large for any integer type gives the same range message, not a conversion
        // failure of its own.
        QTest::newRow("--timeout beyond any integer")
            << QStringList{"upgrade", "--timeout", "99999999999999999999"} << "error"
            << timeout_range.arg("99999999999999999999");
        // The `--timeout=-5` form checks that a value joined by '=' is range-checked too, and that
        // a leading minus is read as part of the value.
        QTest::newRow("--timeout negative") << QStringList{"upgrade", "--timeout=-5"} << "error" << timeout_range.arg("-5");
        const QString serial_range = QStringLiteral("--serial takes a serial number of at most 126 printable characters");
        // The serial is not changed to upper case: lower-case letters come back unchanged.
        QTest::newRow("--serial in lower case, kept as typed")
            << QStringList{"verify", "--serial", "3276365d3133"} << "run verify" << "serial=3276365d3133 timeout=60";
        // 126 characters is the largest length accepted, and 127 is the first length refused.
        QTest::newRow("--serial of 126 characters") << QStringList{"verify", "--serial", QString(126, 'A')}
                                                    << "run verify" << "serial=" + QString(126, 'A') + " timeout=60";
        QTest::newRow("--serial of 127 characters")
            << QStringList{"verify", "--serial", QString(127, 'A')} << "error" << serial_range;
        // An escape character (0x1b) is not printable, so this serial is refused.
        QTest::newRow("--serial with a control character")
            << QStringList{"verify", "--serial", QStringLiteral("AB\x1b[2K")} << "error" << serial_range;
        // The raw string holds a real backslash followed by "x1b": all printable, so it is kept as
        // typed.
        QTest::newRow("--serial with a backslash, printable")
            << QStringList{"verify", "--serial", R"(AB\x1b)"} << "run verify" << R"(serial=AB\x1b timeout=60)";
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, outcome);
        QFETCH(QString, options);

        // The program name is put first because the parser is given a whole command line, the same
        // way the real tool receives it.
        const ParsedCommandLine parsed = parse_cli_arguments(QStringList{"vantrel-upgrade-cli"} + arguments);
        // Every outcome except run returns early, so the options string is checked only for
        // successful parses.
        switch (parsed.outcome) {
        case ParsedCommandLine::help: QCOMPARE(QStringLiteral("help"), outcome); return;
        case ParsedCommandLine::version: QCOMPARE(QStringLiteral("version"), outcome); return;
        case ParsedCommandLine::usage_error:
            QVERIFY(!parsed.error.isEmpty());
            QCOMPARE(QStringLiteral("error"), outcome);
            // An empty options column checks only that some error text is present; a non-empty one
            // must match the error word for word.
            if (!options.isEmpty())
                QCOMPARE(parsed.error, options);
            return;
        case ParsedCommandLine::run: break;
        }
        CliOptions const& o = parsed.options;
        QCOMPARE(QStringLiteral("run ") + command_name(o.command), outcome);
        // The read string is built in a fixed order: serial, all, wait, timeout, report, json,
        // simulator. Each row's options column must list its fields in that same order.
        QStringList read;
        if (!o.serial.isEmpty())
            read << "serial=" + o.serial;
        if (o.all)
            read << "all";
        if (o.wait)
            read << "wait";
        // The timeout is always written, since it always has a value, so every run row names it.
        read << QStringLiteral("timeout=%1").arg(o.timeout_s);
        if (!o.report_file.isEmpty())
            read << "report=" + o.report_file;
        if (o.json)
            read << "json";
        if (o.use_simulator)
            read << "simulator";
        QCOMPARE(read.join(QLatin1Char(' ')), options);
    }
};

// The test needs no GUI, so it runs without a display.
QTEST_GUILESS_MAIN(TestCliOptions)
#include "test_cli_options.moc"
