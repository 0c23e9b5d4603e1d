// The header of a saved log: every fact on a line of its own, and this run's facts filled in.
#include "app/log_header.h"

#include <QtTest>

// Checks that log_header_text turns a LogHeaderFacts into one labelled line per fact, in a fixed
// order ending with the save time, and fills in "unknown", "real device" or a bare language code
// where a fact was left unset. It also checks that this_run_facts gathers the running build's and
// system's facts around the firmware product, revision and simulation flag it is given.
class TestLogHeader : public QObject {
    Q_OBJECT

private slots:
    void header_lines()
    {
        LogHeaderFacts facts;
        facts.tool_version = QStringLiteral("1.0");
        facts.source_revision = QStringLiteral("d98f7db");
        facts.build_date = QStringLiteral("2026-12-12");
        facts.qt_version = QStringLiteral("5.15.8");
        facts.operating_system = QStringLiteral("Debian GNU/Linux 12 (bookworm) (linux 6.1, x86_64)");
        facts.dfu_util_version = QStringLiteral("dfu-util 0.11");
        facts.firmware_product = QStringLiteral("Halkora M30");
        facts.firmware_revision = QStringLiteral("3.2.0");
        facts.simulated = true;
        facts.language = QStringLiteral("de");
        // The save time is passed in rather than read from the clock, so the last line is fixed,
        // in ISO form without milliseconds.
        const QDateTime saved(QDate(2026, 12, 12), QTime(14, 30, 5));
        QCOMPARE(log_header_text(facts, saved),
                 QStringLiteral("Vantrel Firmware Upgrade Tool 1.0 (source revision d98f7db)\n"
                                "Build date: 2026-12-12\n"
                                "Qt version: 5.15.8\n"
                                "Operating system: Debian GNU/Linux 12 (bookworm) (linux 6.1, x86_64)\n"
                                "Carried dfu-util: dfu-util 0.11\n"
                                "Carried firmware: Halkora M30, revision 3.2.0\n"
                                "Mode: simulated dfu-util\n"
                                "Language: de (Deutsch)\n"
                                "Saved: 2026-12-12T14:30:05\n"));

        // A fact that could not be found says so rather than leaving a gap.
        LogHeaderFacts none;
        // The text ends in a newline, so splitting leaves an empty last element; index 5 is the
        // sixth line, the firmware one.
        const QStringList lines = log_header_text(none, saved).split(QLatin1Char('\n'));
        QCOMPARE(lines[5], QStringLiteral("Carried firmware: unknown, revision unknown"));
        QCOMPARE(lines[6], QStringLiteral("Mode: real device"));
        // With no language set, the code stands alone, without a name in parentheses.
        QCOMPARE(lines[7], QStringLiteral("Language: en"));
    }

    void this_run()
    {
        // The false third argument is the simulation flag, checked at the end.
        const LogHeaderFacts facts = this_run_facts(QStringLiteral("Halkora M30"), QStringLiteral("3.2.0"), false);
        QCOMPARE(facts.tool_version, QStringLiteral(EXPECTED_TOOL_VERSION));
        QVERIFY(!facts.source_revision.isEmpty());
        // Only the shape of the build date is checked, since it changes with each build.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d$")).match(facts.build_date).hasMatch());
        QCOMPARE(facts.qt_version, QString::fromLatin1(qVersion()));
        QVERIFY(!facts.operating_system.isEmpty());
        // The version text is printed on failure, to show what was found instead.
        QVERIFY2(facts.dfu_util_version.startsWith(QLatin1String("dfu-util ")), qPrintable(facts.dfu_util_version));
        QCOMPARE(facts.firmware_product, QStringLiteral("Halkora M30"));
        QVERIFY(!facts.simulated);
    }
};

QTEST_GUILESS_MAIN(TestLogHeader)
#include "test_log_header.moc"
