// Tests of the time-driven progress bar, with its clock under the test's control.
#include "gui/progress_bar.h"

#include <QtTest>

#include <algorithm>

#include <memory>

// QtTest runs each private slot as a test and feeds every row of a slot ending in _data to the
// slot of the same name without the suffix, one run per row.
class TestProgressBar : public QObject {
    Q_OBJECT
private slots:
    void looks();
    void interval_and_duration_data();
    void interval_and_duration();
    void value_follows_elapsed_time_data();
    void value_follows_elapsed_time();
    void finishes_once();
    void tiny_duration_finishes_on_first_tick();
    void restart_reuses_caption_and_duration();
    void follows_reported_progress_never_backwards_data();
    void follows_reported_progress_never_backwards();
    void late_reports_restart_nothing();
};

void TestProgressBar::looks()
{
    ProgressBar bar(nullptr);
    QCOMPARE(bar.minimum(), 0);
    QCOMPARE(bar.maximum(), 100);
    QCOMPARE(bar.styleSheet(), QStringLiteral("\nQProgressBar {\n    border: 2px solid grey;\n    border-radius: 5px;\n"
                                              "    text-align: center;\n}\n\nQProgressBar::chunk {\n"
                                              "    background-color: rgba(160,240,140,100%);\n    width: 5px;\n}\n"));
    // These defaults show through later rows: 10000 ms split into 100 steps gives a 100 ms tick,
    // which the negative and not-a-number rows of interval_and_duration expect.
    QCOMPARE(bar.minInterval, 50);
    QCOMPARE(bar.durationMs, 10000);
    QVERIFY(!bar.timer->isActive());
    // The bar is the timer's parent, so Qt deletes the timer together with the bar.
    QCOMPARE(bar.timer->parent(), static_cast<QObject*>(&bar));

    bar.startAutoProgress(QStringLiteral("Upgrading firmware"), 60.0);
    QCOMPARE(bar.text(), QStringLiteral("Upgrading firmware"));
    QVERIFY(!bar.isHidden());
    bar.timer->stop();
}

void TestProgressBar::interval_and_duration_data()
{
    QTest::addColumn<double>("duration");
    QTest::addColumn<int>("durationMs");
    QTest::addColumn<int>("interval");
    // The interval is durationMs / 100 in whole milliseconds, raised to minInterval. For example
    // 60 s gives 60000 / 100 = 600. 0.5 s gives 500 / 100 = 5, which is raised to 50. 0.0001 s is
    // 0.1 ms, raised to the 1 ms floor, and 1 / 100 = 0 becomes 50.
    QTest::newRow("download 60 s") << 60.0 << 60000 << 600;
    QTest::newRow("verify 0.5 s: minimum interval") << 0.5 << 500 << 50;
    QTest::newRow("tiny: at least 1 ms") << 0.0001 << 1 << 50;
    QTest::newRow("zero") << 0.0 << 1 << 50;
    // 7.9999 s is 7999.9 ms, which is cut down to 7999, and 7999 / 100 = 79 by integer division.
    QTest::newRow("truncated to ms") << 7.9999 << 7999 << 79;
    // A negative or not-a-number duration leaves durationMs at whatever it held before, here the
    // 10000 ms default.
    QTest::newRow("negative keeps previous") << -1.0 << 10000 << 100;
    QTest::newRow("not-a-number keeps previous") << qQNaN() << 10000 << 100;
}

void TestProgressBar::interval_and_duration()
{
    QFETCH(double, duration);
    ProgressBar bar(nullptr);
    // A value is set before the start so that the reset to 0 can be seen.
    bar.setValue(40);
    bar.startAutoProgress(QStringLiteral("caption"), duration);
    QTEST(bar.durationMs, "durationMs");
    QTEST(bar.timer->interval(), "interval");
    // The step count stays 100 whatever the duration, so each step is one percent.
    QCOMPARE(bar.steps, 100);
    QCOMPARE(bar.value(), 0);
    QVERIFY(bar.timer->isActive());
    bar.timer->stop();
}

void TestProgressBar::value_follows_elapsed_time_data()
{
    QTest::addColumn<double>("duration");
    QTest::addColumn<qint64>("elapsed");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("finished");
    // The value is elapsed * 100 / durationMs, truncated. For example 30000 of 60000 gives 50, 599
    // of 60000 gives 0.998, which is 0, and 50 of 500 gives 10. At exactly the duration the
    // formula reaches 100, but the value is held at 99. Only elapsed time beyond the duration
    // emits finished.
    QTest::newRow("60 s, half way") << 60.0 << qint64(30000) << 50 << false;
    QTest::newRow("60 s, one step") << 60.0 << qint64(600) << 1 << false;
    QTest::newRow("60 s, just short of a step") << 60.0 << qint64(599) << 0 << false;
    QTest::newRow("0.5 s, one tick") << 0.5 << qint64(50) << 10 << false;
    // The clock never shows a run as done: only the work's own report, or the caller, fills the bar.
    QTest::newRow("0.5 s, exactly the duration: not full, not finished") << 0.5 << qint64(500) << 99 << false;
    QTest::newRow("0.5 s, beyond the duration: finished short of full") << 0.5 << qint64(501) << 99 << true;
    QTest::newRow("60 s, long past the duration") << 60.0 << qint64(600000) << 99 << true;
}

void TestProgressBar::value_follows_elapsed_time()
{
    QFETCH(double, duration);
    QFETCH(qint64, elapsed);
    QFETCH(bool, finished);
    ProgressBar bar(nullptr);
    // The lambda replaces the bar's clock, so increase() sees this fixed elapsed time whatever the
    // real time is.
    bar.elapsed_ms_source = [elapsed] { return elapsed; };
    QSignalSpy spy(&bar, &ProgressBar::finished);
    bar.startAutoProgress(QStringLiteral("caption"), duration);
    // A single tick is driven by hand rather than by waiting for the timer.
    bar.increase();
    QTEST(bar.value(), "value");
    QCOMPARE(spy.count(), finished ? 1 : 0);
    // The timer stops in the same tick that emits finished, and not before.
    QCOMPARE(bar.timer->isActive(), !finished);
    bar.timer->stop();
}

void TestProgressBar::finishes_once()
{
    ProgressBar bar(nullptr);
    qint64 now = 0;
    // The clock reads now by reference, so assigning to now moves the bar's time between ticks.
    bar.elapsed_ms_source = [&now] { return now; };
    QSignalSpy spy(&bar, &ProgressBar::finished);
    bar.startAutoProgress(QStringLiteral("Uploading & verifying"), 0.5);
    // At the 50 ms interval this wait lets about two ticks fire, all of them seeing 0 ms elapsed.
    QTest::qWait(120);  // ticks with no time elapsed change nothing
    QCOMPARE(bar.value(), 0);
    QCOMPARE(spy.count(), 0);
    now = 1000;
    // QTRY_COMPARE keeps the event loop running until a tick sees 1000 ms, which is beyond the 500
    // ms duration.
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(bar.value(), 99);
    QVERIFY(!bar.timer->isActive());
    // This wait spans several more intervals. The count stays at 1 because finishing stopped the
    // timer.
    QTest::qWait(150);
    QCOMPARE(spy.count(), 1);
}

void TestProgressBar::tiny_duration_finishes_on_first_tick()
{
    // Real clock: by the first tick (50 ms) more than 1 ms has passed.
    ProgressBar bar(nullptr);
    QSignalSpy spy(&bar, &ProgressBar::finished);
    QSignalSpy values(&bar, &QProgressBar::valueChanged);
    bar.startAutoProgress(QStringLiteral("quick"), 0.0001);
    // Any value change made by the start itself is dropped here, so only the ticks are counted.
    values.clear();
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(bar.value(), 99);
    // The single change shows that the first tick jumps straight to 99 with no steps in between.
    QCOMPARE(values.count(), 1);
}

void TestProgressBar::restart_reuses_caption_and_duration()
{
    ProgressBar fresh(nullptr);
    // A start given only a caption on a new bar falls back to the default duration.
    fresh.startAutoProgress(QStringLiteral("first"));
    QCOMPARE(fresh.durationMs, 10000);
    fresh.timer->stop();

    ProgressBar bar(nullptr);
    qint64 now = 0;
    bar.elapsed_ms_source = [&now] { return now; };
    bar.startAutoProgress(QStringLiteral("Upgrading firmware"), 2.0);
    // A start given only a caption keeps the previous 2000 ms. Its interval, 2000 / 100 = 20, is
    // raised to 50.
    bar.startAutoProgress(QStringLiteral("again"));
    QCOMPARE(bar.durationMs, 2000);
    QCOMPARE(bar.format(), QStringLiteral("again"));
    QCOMPARE(bar.timer->interval(), 50);

    // 1000 ms of 2000 ms gives 1000 * 100 / 2000 = 50.
    now = 1000;
    bar.increase();
    QCOMPARE(bar.value(), 50);
    bar.timer->stop();
    // A start with no arguments keeps the caption and duration, resets the value to 0 and restarts
    // the timer.
    bar.startAutoProgress();
    QCOMPARE(bar.value(), 0);
    QCOMPARE(bar.format(), QStringLiteral("again"));
    QVERIFY(bar.timer->isActive());
    bar.timer->stop();
}

// Reported progress takes over from the clock, and the bar then only rises. Where the
// clock ran ahead of the first report (a read-back whose dfu-util answers after the short
// timed run has filled much of the bar), the reports fill the rest of the bar instead of
// setting it back: it keeps moving and is full only with the last report.
void TestProgressBar::follows_reported_progress_never_backwards_data()
{
    QTest::addColumn<double>("duration");
    QTest::addColumn<qint64>("elapsed_at_first_report");
    QTest::addColumn<QList<int>>("reports");
    QTest::addColumn<QList<int>>("shown");
    QTest::newRow("clock behind the reports: they are shown as they are")
        << 60.0 << qint64(600) << QList<int>{2, 10, 9, 40, 40, 120, 30} << QList<int>{2, 10, 10, 40, 40, 100, 100};
    // With clock value g above a first report f, every row fits g + (r − f) * (100 − g) / (100 −
    // f), truncated and never lower than the value before. Here g is 250 / 500 → 50 and f is 0, so
    // report 50 gives 50 + 50 * 50 / 100 = 75, and 99 gives 99.5, which is 99.
    QTest::newRow("first report at 0 after half the clock run")
        << 0.5 << qint64(250) << QList<int>{0, 1, 50, 99, 100} << QList<int>{50, 50, 75, 99, 100};
    // Here g is 50 and f is 2, so report 10 gives 50 + 8 * 50 / 98 = 54.08, which is 54, and
    // report 40 gives 69.4, which is 69. Report 120 is shown as 100.
    QTest::newRow("first report below the clock, later ones above it")
        << 60.0 << qint64(30000) << QList<int>{2, 10, 9, 40, 40, 120, 30} << QList<int>{50, 54, 54, 69, 69, 100, 100};
    // 600 ms is beyond the 500 ms run, so g is 99. Reports up to 99 add less than one step, so
    // only 100 moves the bar.
    QTest::newRow("clock run over, short of full: only the last report fills it")
        << 0.5 << qint64(600) << QList<int>{0, 30, 99, 100} << QList<int>{99, 99, 99, 100};
    QTest::newRow("first report equal to the clock") << 0.5 << qint64(200) << QList<int>{40, 70} << QList<int>{40, 70};
}

void TestProgressBar::follows_reported_progress_never_backwards()
{
    QFETCH(double, duration);
    QFETCH(qint64, elapsed_at_first_report);
    QFETCH(QList<int>, reports);
    QFETCH(QList<int>, shown);
    ProgressBar bar(nullptr);
    qint64 now = 0;
    bar.elapsed_ms_source = [&now] { return now; };
    bar.startAutoProgress(QStringLiteral("Uploading & verifying"), duration);
    now = elapsed_at_first_report;
    bar.increase();
    const int guessed = bar.value();

    QList<int> values;
    for (int report : reports)
        values << (bar.follow(report), bar.value());
    QCOMPARE(values, shown);
    QVERIFY(values.first() >= guessed);
    QVERIFY(std::is_sorted(values.begin(), values.end()));
    // The clock has no say any more.
    QVERIFY(!bar.timer->isActive());
    // Even after another minute and a tick, the value stays where the last report put it.
    now += 60000;
    bar.increase();
    QCOMPARE(bar.value(), shown.last());
    QCOMPARE(bar.text(), QStringLiteral("Uploading & verifying"));
}

// A new run starts on the clock again, and a bar put away ignores late reports.
void TestProgressBar::late_reports_restart_nothing()
{
    ProgressBar bar(nullptr);
    qint64 now = 0;
    bar.elapsed_ms_source = [&now] { return now; };
    bar.startAutoProgress(QStringLiteral("Upgrading firmware"), 60.0);
    now = 30000;
    bar.increase();
    // A report of 80, above the clock's 50, is shown as it is.
    bar.follow(80);
    QCOMPARE(bar.value(), 80);

    // The clock is put back to 0 so that the new run's value starts at 0.
    now = 0;
    bar.startAutoProgress(QStringLiteral("Uploading & verifying"), 0.5);
    QVERIFY(!bar.following);
    QVERIFY(bar.timer->isActive());
    // The clock's value is 0 and the report is 20, so the report is shown directly.
    bar.follow(20);
    QCOMPARE(bar.value(), 20);

    bar.hide();
    // A report sent to a hidden bar leaves its value unchanged.
    bar.follow(80);
    QCOMPARE(bar.value(), 20);
}

QTEST_MAIN(TestProgressBar)
#include "tst_progress_bar.moc"
