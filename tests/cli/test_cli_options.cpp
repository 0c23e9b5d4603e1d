// The command line's arguments read into a command and its options, or into the reason they are wrong.
#include "cli/cli_options.h"

#include <QtTest>

class TestCliOptions : public QObject {
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // "run list", "help", "version", or "error" for a usage error.
        QTest::addColumn<QString>("outcome");
        // What was read: "serial=… all wait timeout=… report=… json simulator".
        QTest::addColumn<QString>("options");

        QTest::newRow("list") << QStringList{"list"} << "run list" << "timeout=60";
        QTest::newRow("upgrade one by serial, JSON, simulator")
            << QStringList{"-s", "upgrade", "--serial", "3276365D3133", "--json"} << "run upgrade"
            << "serial=3276365D3133 timeout=60 json simulator";
        QTest::newRow("upgrade all, waiting")
            << QStringList{"upgrade", "--all", "--wait", "--timeout", "5"} << "run upgrade" << "all wait timeout=5";
        QTest::newRow("watch with a report") << QStringList{"watch", "--report", "bench.jsonl"} << "run watch"
                                             << "timeout=60 report=bench.jsonl";
        QTest::newRow("an unknown option beside --help") << QStringList{"upgrade", "--frobnicate", "--help"} << "error" << "";
        QTest::newRow("-h") << QStringList{"-h"} << "help" << "";
        QTest::newRow("--version") << QStringList{"--version", "list"} << "version" << "";
        QTest::newRow("no command") << QStringList{"--json"} << "error" << "";
        QTest::newRow("unknown command") << QStringList{"flash"} << "error" << "";
        QTest::newRow("two commands") << QStringList{"list", "upgrade"} << "error" << "";
        QTest::newRow("unknown option") << QStringList{"list", "--frobnicate"} << "error" << "";
        QTest::newRow("--serial and --all") << QStringList{"upgrade", "--all", "--serial", "A"} << "error" << "";
        QTest::newRow("--serial without a value") << QStringList{"upgrade", "--serial"} << "error" << "";
        QTest::newRow("--serial with list") << QStringList{"list", "--serial", "A"} << "error" << "";
        QTest::newRow("--all with watch") << QStringList{"watch", "--all"} << "error" << "";
        QTest::newRow("--report with upgrade") << QStringList{"upgrade", "--report", "x"} << "error" << "";
        QTest::newRow("--timeout 0") << QStringList{"upgrade", "--timeout", "0"} << "error" << "";
        QTest::newRow("--timeout not a number") << QStringList{"upgrade", "--timeout", "1m"} << "error" << "";
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, outcome);
        QFETCH(QString, options);

        const ParsedCommandLine parsed = parse_cli_arguments(QStringList{"vantrel-upgrade-cli"} + arguments);
        switch (parsed.outcome) {
        case ParsedCommandLine::help: QCOMPARE(QStringLiteral("help"), outcome); return;
        case ParsedCommandLine::version: QCOMPARE(QStringLiteral("version"), outcome); return;
        case ParsedCommandLine::usage_error:
            QVERIFY(!parsed.error.isEmpty());
            QCOMPARE(QStringLiteral("error"), outcome);
            return;
        case ParsedCommandLine::run: break;
        }
        CliOptions const& o = parsed.options;
        QCOMPARE(QStringLiteral("run ") + command_name(o.command), outcome);
        QStringList read;
        if (!o.serial.isEmpty())
            read << "serial=" + o.serial;
        if (o.all)
            read << "all";
        if (o.wait)
            read << "wait";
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

QTEST_GUILESS_MAIN(TestCliOptions)
#include "test_cli_options.moc"
