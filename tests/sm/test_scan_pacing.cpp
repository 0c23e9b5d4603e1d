// The worker's pacing: pauses with and without hotplug events, when the scans happen for events and storms of them, retries, and events found missing.
#include "sm/scan_pacing.h"

#include <QtTest>

namespace {

constexpr int cadence_ms = 500;
constexpr int net_ms = ScanPacing::safety_net_pause_ms;

using Wait = ScanPacing::Wait;

// The worker's loop on a simulated clock, one millisecond a step: a first scan at 0 (the
// worker's first pass does not pause), then after each scan a pause that waits for a plug,
// as long as the pacing says (asked again at every event, as the worker does when an event
// wakes it), then a listing that takes `listing_ms`. Returns when each scan began.
QList<int> scan_starts(bool events, int cadence, int listing_ms, QList<int> const& event_times, int total_ms)
{
    ScanPacing pacing;
    if (events)
        pacing.use_events();
    QList<int> starts;
    int next_event = 0;
    int pause_start = 0;
    int scan_end = -1;
    bool first = true;
    for (int t = 0; t <= total_ms; ++t) {
        while (next_event < event_times.size() && event_times[next_event] == t) {
            pacing.note_event();
            ++next_event;
        }
        if (scan_end >= 0) {
            if (t < scan_end)
                continue;
            pacing.scan_finished({}, false, t);
            scan_end = -1;
            pause_start = t;
        }
        if (first || pacing.pause_left_ms(t - pause_start, t, cadence, Wait::plug) <= 0) {
            first = false;
            pacing.scan_started(t);
            starts << t;
            scan_end = t + listing_ms;
        }
    }
    return starts;
}

// Events every `every_ms` from `from_ms` until before `until_ms`.
QList<int> every(int every_ms, int from_ms, int until_ms)
{
    QList<int> times;
    for (int t = from_ms; t < until_ms; t += every_ms)
        times << t;
    return times;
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
    //   u use events · x events end · e an event · s a scan starts (s@<ms>: at that time) ·
    //   f<serials>@<ms> the scan finishes listing these serials ("-" for none) at that time ·
    //   f!@<ms> the scan's listing fails at that time.
    // Checked after the script: whether events are still relied on, whether a scan is
    // due, the pause asked for while waiting for a plug and for a retry (a pause that
    // begins at the script's last time), and at which step (0-based) a finished scan gave
    // events up.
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
        // An event ends the wait for a plug at once, also right after a scan.
        QTest::newRow("an event makes a scan due at once")
            << QStringList{"u", "s", "f-@0", "e"} << true << true << 0 << c << -1;
        QTest::newRow("the scan takes the due event") << QStringList{"u", "e", "s"} << true << false << net_ms << c << -1;
        QTest::newRow("an event during a scan makes another one due at once")
            << QStringList{"u", "s", "e", "fA@10"} << true << true << 0 << c << -1;
        // The bucket holds two scans and gains one in 500 ms: after two scans in a row it
        // is empty, and the third waits until it holds one again.
        QTest::newRow("a third scan in a row waits for the bucket")
            << QStringList{"u", "s@0", "f-@40", "s@40", "f-@80", "e"} << true << true << 420 << c << -1;
        QTest::newRow("the bucket fills again in a quiet time")
            << QStringList{"u", "s@0", "f-@40", "s@40", "f-@1040", "e"} << true << true << 0 << c << -1;
        // A poll that no event asked for empties the bucket, but never below empty.
        QTest::newRow("scans without events leave the bucket empty, no less")
            << QStringList{"u", "s@0", "s@0", "s@0", "s@0", "f-@250", "e"} << true << true << 250 << c << -1;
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
        qint64 now_ms = 0;
        for (int i = 0; i < steps.size(); ++i) {
            QString const& step = steps[i];
            const int at = step.indexOf(QLatin1Char('@'));
            if (at >= 0)
                now_ms = step.mid(at + 1).toLongLong();
            switch (step.at(0).toLatin1()) {
            case 'u': pacing.use_events(); break;
            case 'x': pacing.stop_using_events(); break;
            case 'e': pacing.note_event(); break;
            case 's': pacing.scan_started(now_ms); break;
            case 'f': {
                const QString listed = step.mid(1, at - 1);
                const bool failed = listed == QLatin1String("!");
                const QStringList serials =
                    listed == QLatin1String("-") || failed ? QStringList() : listed.split(QLatin1Char(','));
                if (pacing.scan_finished(serials, failed, now_ms) && gave_up < 0)
                    gave_up = i;
                break;
            }
            default: QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
            }
        }
        QCOMPARE(pacing.using_events(), using_events);
        QCOMPARE(pacing.scan_due(), scan_due);
        QCOMPARE(pacing.pause_left_ms(0, now_ms, cadence_ms, Wait::plug), qint64(plug_pause_ms));
        QCOMPARE(pacing.pause_left_ms(0, now_ms, cadence_ms, Wait::retry), qint64(retry_pause_ms));
        QCOMPARE(gave_up, gave_up_at);
    }

    // When the scans happen for events at given times (a listing takes 40 ms, the fixed
    // pause is 500 ms, the safety net 10 s): at once for a plug, also one right after a
    // listing or during one; a storm is paced by the bucket.
    void when_scans_happen_data()
    {
        QTest::addColumn<QList<int>>("events");
        QTest::addColumn<QList<int>>("scans");

        QTest::newRow("no events: the safety net") << QList<int>{} << QList<int>{0, 10040, 20080};
        QTest::newRow("an isolated plug at once") << QList<int>{3000} << QList<int>{0, 3000, 13040};
        QTest::newRow("a plug right after a listing at once")
            << QList<int>{3000, 3100} << QList<int>{0, 3000, 3100, 13140};
        QTest::newRow("a plug during a listing, right after it")
            << QList<int>{3000, 3020} << QList<int>{0, 3000, 3040, 13080};
        QTest::newRow("a third change in quick succession waits for the bucket")
            << QList<int>{3000, 3100, 3200} << QList<int>{0, 3000, 3100, 3500, 13540};
        QTest::newRow("a storm: a burst of two, then two a second")
            << every(5, 3000, 5000) << QList<int>{0, 3000, 3040, 3500, 4000, 4500, 5000, 15040};
        QTest::newRow("after a storm a plug at once again")
            << every(5, 3000, 5000) + QList<int>{6200} << QList<int>{0, 3000, 3040, 3500, 4000, 4500, 5000, 6200, 16240};
    }

    void when_scans_happen()
    {
        QFETCH(QList<int>, events);
        QFETCH(QList<int>, scans);
        constexpr int listing_ms = 40;
        const int total_ms = scans.last() + 1;
        QCOMPARE(scan_starts(true, cadence_ms, listing_ms, events, total_ms), scans);
    }

    // Events every few milliseconds for ten seconds, as from a flapping hub: in any ten
    // seconds no more scans than the burst and two a second, however long a listing
    // takes and whatever the fixed pause; the first event after a quiet time is scanned
    // for at once, and once the storm is over the safety net is back.
    void storm_data()
    {
        QTest::addColumn<int>("cadence");
        QTest::addColumn<int>("listing_ms");
        QTest::addColumn<int>("every_ms");
        QTest::newRow("no device: events every 5 ms, quick listings") << 500 << 5 << 5;
        QTest::newRow("no device: events every 5 ms, slow listings") << 500 << 300 << 5;
        QTest::newRow("known device: events every 5 ms") << 1000 << 40 << 5;
        QTest::newRow("events just slower than two a second") << 500 << 5 << 520;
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

        const QList<int> evented =
            scan_starts(true, cadence, listing_ms, every(every_ms, storm_from_ms, storm_until_ms), total_ms);
        int most = 0;
        for (int start : evented)
            most = std::max(most, count_from(evented, start, start + storm_ms));
        const int most_allowed = ScanPacing::burst_scans + storm_ms / ScanPacing::storm_scan_interval_ms;
        const QList<int> fixed = scan_starts(false, cadence, listing_ms, {}, total_ms);
        int fixed_most = 0;
        for (int start : fixed)
            fixed_most = std::max(fixed_most, count_from(fixed, start, start + storm_ms));
        qInfo("scans in any ten seconds: at most %d with events in a storm (%d allowed); %d at the fixed pauses",
              most, most_allowed, fixed_most);

        QVERIFY2(most <= most_allowed, qPrintable(QString::number(most)));
        QVERIFY(evented.contains(storm_from_ms));
        // Before the storm and after its last scan, only the safety net.
        QCOMPARE(count_from(evented, 1, storm_from_ms), storm_from_ms / (net_ms + listing_ms));
        const int last_storm_scan = *std::find_if(evented.rbegin(), evented.rend(),
                                                  [&](int t) { return t < storm_until_ms + net_ms; });
        QVERIFY(last_storm_scan >= storm_until_ms - every_ms);
        QCOMPARE(count_from(evented, last_storm_scan + 1, total_ms + 1), (total_ms - last_storm_scan) / (net_ms + listing_ms));
    }
};

QTEST_GUILESS_MAIN(TestScanPacing)
#include "test_scan_pacing.moc"
