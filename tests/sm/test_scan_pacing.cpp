// The worker's pacing: pauses with and without hotplug events, storms of events, retries, and events found missing.
#include "sm/scan_pacing.h"

#include <QtTest>

namespace {

constexpr int cadence_ms = 500;
constexpr int net_ms = ScanPacing::safety_net_pause_ms;

using Wait = ScanPacing::Wait;

// The worker's loop on a simulated clock, one millisecond a step: a pause that waits for
// a plug, as long as the pacing says (asked again at every event, as the worker does when
// an event wakes it), then a listing that takes `listing_ms`. Events come every
// `every_ms` from `storm_from_ms` until `storm_until_ms`. Returns when each scan began.
QList<int> scan_starts(bool events, int cadence, int listing_ms, int every_ms, int storm_from_ms, int storm_until_ms,
                       int total_ms)
{
    ScanPacing pacing;
    if (events)
        pacing.use_events();
    QList<int> starts;
    int pause_start = 0;
    int scan_end = -1;
    for (int t = 0; t <= total_ms; ++t) {
        if (t >= storm_from_ms && t < storm_until_ms && (t - storm_from_ms) % every_ms == 0)
            pacing.note_event();
        if (scan_end >= 0) {
            if (t < scan_end)
                continue;
            pacing.scan_finished({}, false, t);
            scan_end = -1;
            pause_start = t;
        }
        if (t - pause_start >= pacing.pause_ms(cadence, Wait::plug)) {
            pacing.scan_started();
            starts << t;
            scan_end = t + listing_ms;
        }
    }
    return starts;
}

int count_from(QList<int> const& starts, int from_ms, int until_ms)
{
    return int(std::count_if(starts.begin(), starts.end(), [&](int t) { return t >= from_ms && t < until_ms; }));
}

} // namespace

class TestScanPacing : public QObject {
    Q_OBJECT

private slots:
    // A script of steps, one letter each, run against a fresh pacing:
    //   u use events · x events end · e an event · s a scan starts ·
    //   f<serials>@<ms> the scan finishes listing these serials ("-" for none) at that time ·
    //   f!@<ms> the scan's listing fails at that time.
    // Checked after the script: whether events are still relied on, whether a scan is
    // due, the pause asked for while waiting for a plug and for a retry, and at which step
    // (0-based) a finished scan gave events up.
    void script_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("using_events");
        QTest::addColumn<bool>("scan_due");
        QTest::addColumn<int>("plug_pause_ms");
        QTest::addColumn<int>("retry_pause_ms");
        QTest::addColumn<int>("gave_up_at");

        const int c = cadence_ms;
        QTest::newRow("fixed pauses without events") << QStringList{"s", "f-@0", "e"} << false << false << c << c << -1;
        QTest::newRow("events make the safety net the wait for a plug") << QStringList{"u"} << true << false << net_ms
                                                                         << c << -1;
        // An event ends the wait for a plug, but not before the fixed pause is over.
        QTest::newRow("an event makes a scan due after the fixed pause")
            << QStringList{"u", "s", "f-@0", "e"} << true << true << c << c << -1;
        QTest::newRow("the scan takes the due event") << QStringList{"u", "e", "s"} << true << false << net_ms << c << -1;
        QTest::newRow("an event during a scan makes another one due")
            << QStringList{"u", "s", "e", "fA@10"} << true << true << c << c << -1;
        QTest::newRow("a change event counts like a plug")
            << QStringList{"u", "s", "f-@0", "e", "s", "fA@100", "s", "fA@10100"} << true << false << net_ms << c << -1;
        QTest::newRow("the event came while the scan before was running")
            << QStringList{"u", "s", "e", "f-@0", "s", "fA@100", "s", "fA@10100"} << true << false << net_ms << c << -1;
        QTest::newRow("a listing ahead of its late event")
            << QStringList{"u", "s", "f-@0", "e", "s", "f-@50", "s", "fA@60", "e", "s", "fA@10060"} << true << false
            << net_ms << c << -1;
        QTest::newRow("a change that no event announced, seen again after the grace")
            << QStringList{"u", "s", "f-@0", "s", "fA@10000", "s", "fA@20000"} << false << false << c << c << 6;
        QTest::newRow("within the grace nothing is given up yet")
            << QStringList{"u", "s", "f-@0", "s", "fA@10000", "s", "fA@10500"} << true << false << net_ms << c << -1;
        QTest::newRow("a device gone without its event")
            << QStringList{"u", "s", "fA@0", "s", "f-@10000", "s", "f-@20000"} << false << false << c << c << 6;
        QTest::newRow("the first scan has nothing to compare")
            << QStringList{"u", "s", "fA@0", "s", "fA@10000"} << true << false << net_ms << c << -1;
        // A listing that failed lists no device: it is no change that an event missed.
        QTest::newRow("a failed listing between two that agree")
            << QStringList{"u", "s", "fA@0", "s", "f!@1000", "s", "fA@10000", "s", "fA@20000"} << true << false
            << net_ms << c << -1;
        QTest::newRow("failed listings only")
            << QStringList{"u", "s", "f!@0", "s", "f!@10000", "s", "f!@20000"} << true << false << net_ms << c << -1;
        // The event that announced a change came before a failed listing: it still counts.
        QTest::newRow("an announced change seen after a failed listing")
            << QStringList{"u", "s", "f-@0", "e", "s", "f!@100", "s", "fA@200", "s", "fA@10200"} << true << false
            << net_ms << c << -1;
        QTest::newRow("a change that no event announced, with a failed listing between")
            << QStringList{"u", "s", "f-@0", "s", "f!@100", "s", "fA@200", "s", "fA@10200"} << false << false << c << c
            << 8;
        QTest::newRow("events that end bring the fixed pauses back")
            << QStringList{"u", "e", "x"} << false << false << c << c << -1;
        QTest::newRow("events ignored once given up") << QStringList{"u", "x", "e"} << false << false << c << c << -1;
    }

    void script()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, using_events);
        QFETCH(bool, scan_due);
        QFETCH(int, plug_pause_ms);
        QFETCH(int, retry_pause_ms);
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
                const bool failed = parts[0] == QLatin1String("!");
                const QStringList serials = parts[0] == QLatin1String("-") || failed
                    ? QStringList()
                    : parts[0].split(QLatin1Char(','));
                if (pacing.scan_finished(serials, failed, parts[1].toLongLong()) && gave_up < 0)
                    gave_up = i;
                break;
            }
            default: QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
            }
        }
        QCOMPARE(pacing.using_events(), using_events);
        QCOMPARE(pacing.scan_due(), scan_due);
        QCOMPARE(pacing.pause_ms(cadence_ms, Wait::plug), plug_pause_ms);
        QCOMPARE(pacing.pause_ms(cadence_ms, Wait::retry), retry_pause_ms);
        QCOMPARE(gave_up, gave_up_at);
    }

    // Events every few milliseconds for ten seconds, as from a flapping hub: no more scans
    // than the fixed pauses make in any ten seconds, plus the one after the last event;
    // the first event after a quiet time is scanned for at once, and once the storm is
    // over the safety net is back.
    void storm_data()
    {
        QTest::addColumn<int>("cadence");
        QTest::addColumn<int>("listing_ms");
        QTest::addColumn<int>("every_ms");
        QTest::newRow("no device: events every 5 ms, quick listings") << 500 << 5 << 5;
        QTest::newRow("no device: events every 5 ms, slow listings") << 500 << 300 << 5;
        QTest::newRow("known device: events every 5 ms") << 1000 << 40 << 5;
        QTest::newRow("events just slower than the fixed pause") << 500 << 5 << 520;
    }

    void storm()
    {
        QFETCH(int, cadence);
        QFETCH(int, listing_ms);
        QFETCH(int, every_ms);
        constexpr int storm_from_ms = 23000;
        constexpr int storm_ms = 10000;
        constexpr int total_ms = storm_from_ms + storm_ms + 3 * net_ms;
        const int storm_until_ms = storm_from_ms + storm_ms;

        const QList<int> fixed = scan_starts(false, cadence, listing_ms, every_ms, storm_from_ms, storm_until_ms, total_ms);
        const QList<int> evented = scan_starts(true, cadence, listing_ms, every_ms, storm_from_ms, storm_until_ms, total_ms);
        int fixed_most = 0;
        for (int start : fixed)
            fixed_most = std::max(fixed_most, count_from(fixed, start, start + storm_ms));
        const int evented_from_storm = count_from(evented, storm_from_ms, storm_until_ms + net_ms);
        qInfo("scans in ten seconds: at most %d at the fixed pauses; %d with events during the storm and after it",
              fixed_most, evented_from_storm);

        QVERIFY2(evented_from_storm <= fixed_most + 1, qPrintable(QString::number(evented_from_storm)));
        QVERIFY(evented.contains(storm_from_ms));
        // Before the storm and after its last scan, only the safety net.
        QCOMPARE(count_from(evented, 0, storm_from_ms), storm_from_ms / (net_ms + listing_ms));
        const int last_storm_scan = *std::find_if(evented.rbegin(), evented.rend(),
                                                  [&](int t) { return t < storm_until_ms + net_ms; });
        QVERIFY(last_storm_scan >= storm_until_ms - every_ms);
        QCOMPARE(count_from(evented, last_storm_scan + 1, total_ms + 1), (total_ms - last_storm_scan) / (net_ms + listing_ms));
    }
};

QTEST_GUILESS_MAIN(TestScanPacing)
#include "test_scan_pacing.moc"
