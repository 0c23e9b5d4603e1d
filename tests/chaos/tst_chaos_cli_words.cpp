// The command line's words as the soak reads them: its JSON results as views of a named
// device, and the exit status they call for.
#include "cli_words.h"

#include <QtTest>

using namespace Chaos;

// These cases cover the command line's JSON result turned into events, and the check of its exit
// status against the results it gave.
class TestChaosCliWords : public QObject {
    Q_OBJECT

private slots:
    // `head` has no closing brace, so each row completes it with its own result. The "cut short"
    // row uses it bare, as a line that is not whole JSON.
    void results_data()
    {
        QTest::addColumn<QString>("line");
        // Each event is written as its text, a space, then its serial, all joined with ", ". An
        // event without a serial therefore ends in a space, as in the unusable row.
        QTest::addColumn<QString>("events"); // each event's text, then its serial
        const QString head = QStringLiteral("{\"serial\":\"3276365D3133\",\"product\":\"HALK\",\"revision_before\":\"3.1.0\",");
        // "upgraded" and "current" both give the done view and a done claim; the revisions and the
        // message do not change that.
        QTest::newRow("upgraded") << head + "\"revision_after\":\"3.2.0\",\"result\":\"upgraded\",\"seconds\":5.1,"
                                            "\"message\":\"upgraded from 3.1.0 to 3.2.0, read back and verified\"}"
                                  << "view: done 3276365D3133, done claimed 3276365D3133";
        QTest::newRow("current") << head + "\"revision_after\":\"3.1.0\",\"result\":\"current\",\"message\":\"x\"}"
                                 << "view: done 3276365D3133, done claimed 3276365D3133";
        // For "refused", the message decides the kind. "another product" gives refused (product),
        // and "no product identity" gives refused (blank identity).
        QTest::newRow("another product")
            << head + "\"revision_after\":null,\"result\":\"refused\",\"message\":\"refused: another product\"}"
            << "view: refused (product) 3276365D3133";
        QTest::newRow("blank identity")
            << head + "\"revision_after\":null,\"result\":\"refused\",\"message\":\"refused: no product identity "
                      "(blank OTP area)\"}"
            << "view: refused (blank identity) 3276365D3133";
        // A failed write reads as the offer shown again, plus the failure told. "differs" and
        // "not-back" give the offer alone.
        QTest::newRow("write failed") << head + "\"revision_after\":null,\"result\":\"write-failed\",\"message\":\"x\"}"
                                      << "view: upgrade offered 3276365D3133, failed write told 3276365D3133";
        QTest::newRow("differs") << head + "\"revision_after\":\"3.2.0\",\"result\":\"differs\",\"message\":\"x\"}"
                                 << "view: upgrade offered 3276365D3133";
        QTest::newRow("not back") << head + "\"revision_after\":null,\"result\":\"not-back\",\"message\":\"x\"}"
                                  << "view: upgrade offered 3276365D3133";
        // Gone before its turn: nothing was done to it, and it says nothing of what it holds.
        QTest::newRow("gone") << head + "\"revision_after\":null,\"result\":\"gone\",\"message\":\"x\"}" << "";
        QTest::newRow("unusable, no serial")
            << "{\"serial\":null,\"product\":null,\"revision_before\":null,\"revision_after\":null,\"result\":"
               "\"unusable\",\"message\":\"cannot be used: another program holds it\"}"
            << "view: unusable ";
        // A line shaped like a device listing, with a verdict and no result field, gives no
        // events.
        QTest::newRow("a listed device is no result")
            << "{\"serial\":\"3276365D3133\",\"product\":\"HALK\",\"revision\":\"3.1.0\",\"verdict\":\"upgrade\","
               "\"reason\":null}"
            << "";
        QTest::newRow("not JSON") << "Watching for devices; each one plugged in is upgraded." << "";
        QTest::newRow("cut short") << head << "";
    }
    // Each row goes through parse_cli_result and then cli_result_events, the path the soak takes
    // for each command-line line.
    void results()
    {
        QFETCH(QString, line);
        QFETCH(QString, events);
        QStringList texts;
        for (ToolEvent const& e : cli_result_events(parse_cli_result(line)))
            texts << e.text() + QLatin1Char(' ') + e.serial;
        QCOMPARE(texts.join(QStringLiteral(", ")), events);
    }

    // `requested` says whether the soak asked the tool to end. `fits` means the verdict is empty,
    // so any verdict text is the reason the status is judged wrong.
    void exit_status_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QStringList>("results");
        QTest::addColumn<bool>("requested");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("fits");
        const int upgrade = int(CliCommand::upgrade), watch = int(CliCommand::watch);
        // For a single upgrade, each result has its own status in these rows: upgraded 0, refused
        // 3, write-failed 4. A failed write fits 4 only; 0 does not fit.
        QTest::newRow("upgraded, 0") << upgrade << QStringList{"upgraded"} << false << 0 << true;
        QTest::newRow("upgraded, 4") << upgrade << QStringList{"upgraded"} << false << 4 << false;
        QTest::newRow("write failed, 4") << upgrade << QStringList{"write-failed"} << true << 4 << true;
        QTest::newRow("write failed, 0") << upgrade << QStringList{"write-failed"} << false << 0 << false;
        QTest::newRow("refused, 3") << upgrade << QStringList{"refused"} << false << 3 << true;
        // With no result said, 2 fits. 130 fits only when an end was requested, and 7 never fits
        // here.
        QTest::newRow("no word, no device") << upgrade << QStringList() << false << 2 << true;
        QTest::newRow("no word, interrupted") << upgrade << QStringList() << true << 130 << true;
        QTest::newRow("no word, 130 unasked") << upgrade << QStringList() << false << 130 << false;
        QTest::newRow("no word, cannot work") << upgrade << QStringList() << false << 7 << false;
        // In watch mode, the row takes 6 as the highest status among the results given. A 0 after
        // "differs" does not fit.
        QTest::newRow("watch, the highest") << watch << QStringList{"upgraded", "not-back", "refused"} << true << 6
                                            << true;
        QTest::newRow("watch, not the highest") << watch << QStringList{"upgraded", "differs"} << true << 0 << false;
        // A device gone before its write calls for 2 when another result was 0. Said alone, 2 is
        // still needed, and 0 does not fit.
        QTest::newRow("watch, a device gone before its write") << watch << QStringList{"upgraded", "gone"} << true << 2
                                                               << true;
        QTest::newRow("watch, gone told as 0") << watch << QStringList{"gone"} << true << 0 << false;
        // Watch mode with nothing said fits 0 even when the end was requested, and 130 does not
        // fit. This is unlike the upgrade rows, where a requested 130 fits.
        QTest::newRow("watch, nothing said") << watch << QStringList() << true << 0 << true;
        QTest::newRow("watch, 130 with nothing said") << watch << QStringList() << true << 130 << false;
    }
    // The verdict text is passed to QVERIFY2, so a failing row prints why the status was judged.
    void exit_status()
    {
        QFETCH(int, command);
        QFETCH(QStringList, results);
        QFETCH(bool, requested);
        QFETCH(int, code);
        QFETCH(bool, fits);
        const QString verdict = cli_status_verdict(CliCommand(command), results, requested, code);
        QVERIFY2(verdict.isEmpty() == fits, qPrintable(verdict));
    }
};

// No GUI is needed: only the parsers and the verdict function run.
QTEST_GUILESS_MAIN(TestChaosCliWords)
#include "tst_chaos_cli_words.moc"
