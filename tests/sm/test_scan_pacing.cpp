// The worker's pacing: pauses with and without hotplug events, scans made due, and events found missing.
#include "sm/scan_pacing.h"

#include <QtTest>

namespace {

constexpr int cadence_ms = 500;

} // namespace

class TestScanPacing : public QObject {
    Q_OBJECT

private slots:
    // A script of steps, one letter each, run against a fresh pacing:
    //   u use events · x events end · e an event · s a scan starts ·
    //   f<serials>@<ms> the scan finishes listing these serials ("-" for none) at that time.
    // Checked after the script: whether events are still relied on, whether a scan is
    // due, the pause asked for, and at which step (0-based) a finished scan gave events up.
    void script_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("using_events");
        QTest::addColumn<bool>("scan_due");
        QTest::addColumn<int>("pause_ms");
        QTest::addColumn<int>("gave_up_at");

        const int net = ScanPacing::safety_net_pause_ms;
        QTest::newRow("fixed pauses without events") << QStringList{"s", "f-@0", "e"} << false << false << cadence_ms << -1;
        QTest::newRow("events make the safety net the pause") << QStringList{"u"} << true << false << net << -1;
        QTest::newRow("an event makes a scan due") << QStringList{"u", "s", "f-@0", "e"} << true << true << net << -1;
        QTest::newRow("the scan takes the due event") << QStringList{"u", "e", "s"} << true << false << net << -1;
        QTest::newRow("an event during a scan makes another one due")
            << QStringList{"u", "s", "e", "fA@10"} << true << true << net << -1;
        QTest::newRow("a change announced by its event")
            << QStringList{"u", "s", "f-@0", "e", "s", "fA@100", "s", "fA@10100"} << true << false << net << -1;
        QTest::newRow("the event came while the scan before was running")
            << QStringList{"u", "s", "e", "f-@0", "s", "fA@100", "s", "fA@10100"} << true << false << net << -1;
        QTest::newRow("a listing ahead of its late event")
            << QStringList{"u", "s", "f-@0", "e", "s", "f-@50", "s", "fA@60", "e", "s", "fA@10060"} << true << false << net
            << -1;
        QTest::newRow("a change that no event announced, seen again after the grace")
            << QStringList{"u", "s", "f-@0", "s", "fA@10000", "s", "fA@20000"} << false << false << cadence_ms << 6;
        QTest::newRow("within the grace nothing is given up yet")
            << QStringList{"u", "s", "f-@0", "s", "fA@10000", "s", "fA@10500"} << true << false << net << -1;
        QTest::newRow("a device gone without its event")
            << QStringList{"u", "s", "fA@0", "s", "f-@10000", "s", "f-@20000"} << false << false << cadence_ms << 6;
        QTest::newRow("the first scan has nothing to compare")
            << QStringList{"u", "s", "fA@0", "s", "fA@10000"} << true << false << net << -1;
        QTest::newRow("events that end bring the fixed pauses back")
            << QStringList{"u", "e", "x"} << false << false << cadence_ms << -1;
        QTest::newRow("events ignored once given up") << QStringList{"u", "x", "e"} << false << false << cadence_ms << -1;
    }

    void script()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, using_events);
        QFETCH(bool, scan_due);
        QFETCH(int, pause_ms);
        QFETCH(int, gave_up_at);

        ScanPacing pacing;
        int gave_up = -1;
        for (int i = 0; i < steps.size(); ++i) {
            QString const& step = steps[i];
            switch (step.at(0).toLatin1()) {
            case 'u': pacing.use_events(); break;
            case 'x': pacing.stop_using_events(); break;
            case 'e': pacing.note_event(); break;
            case 's': pacing.scan_started(); break;
            case 'f': {
                const QStringList parts = step.mid(1).split(QLatin1Char('@'));
                const QStringList serials =
                    parts[0] == QLatin1String("-") ? QStringList() : parts[0].split(QLatin1Char(','));
                if (pacing.scan_finished(serials, parts[1].toLongLong()) && gave_up < 0)
                    gave_up = i;
                break;
            }
            default: QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
            }
        }
        QCOMPARE(pacing.using_events(), using_events);
        QCOMPARE(pacing.scan_due(), scan_due);
        QCOMPARE(pacing.pause_ms(cadence_ms), pause_ms);
        QCOMPARE(gave_up, gave_up_at);
    }
};

QTEST_GUILESS_MAIN(TestScanPacing)
#include "test_scan_pacing.moc"
