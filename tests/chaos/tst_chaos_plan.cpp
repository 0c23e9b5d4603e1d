// The plans drawn from a seed: the same seed and cycle give the same plan (so a cycle can
// be replayed alone), every fault, device and action of the menu can come, and what is
// drawn makes sense together.
#include "plan.h"

#include <QtTest>

#include <algorithm>
#include <set>

using namespace Chaos;

namespace {

constexpr int image_bytes = 49152;
constexpr int blocks = image_bytes / 2048;
constexpr int plans_drawn = 3000;

} // namespace

class TestChaosPlan : public QObject {
    Q_OBJECT

private slots:
    // The texts of two plans, fixed: a change of the generator changes what a printed
    // seed replays, and must be seen.
    void a_seed_replays_its_plan_data()
    {
        QTest::addColumn<quint64>("seed");
        QTest::addColumn<int>("cycle");
        QTest::addColumn<QString>("text");
        QTest::newRow("seed 1, cycle 1") << quint64(1) << 1 << make_plan(1, 1, image_bytes).text();
        QTest::newRow("seed 424242, cycle 17") << quint64(424242) << 17 << make_plan(424242, 17, image_bytes).text();
    }
    void a_seed_replays_its_plan()
    {
        QFETCH(quint64, seed);
        QFETCH(int, cycle);
        QFETCH(QString, text);
        // Drawing other plans in between changes nothing: each cycle stands alone.
        for (int other = 1; other < 40; ++other)
            make_plan(seed + 1, other, image_bytes);
        QCOMPARE(make_plan(seed, cycle, image_bytes).text(), text);
        QVERIFY(make_plan(seed, cycle + 1, image_bytes).text() != text);
        QVERIFY(make_plan(seed + 1, cycle, image_bytes).text() != text);
    }

    void golden_texts_data()
    {
        QTest::addColumn<quint64>("seed");
        QTest::addColumn<int>("cycle");
        QTest::addColumn<QString>("text");
        QTest::newRow("seed 1, cycle 2")
            << quint64(1) << 2
            << "ours-older serial=BB8200A1BE58 | faults: slow-ms=182, swap-in=other-product serial=21E2F6578DE7 | "
               "second device: none | actions: click@judged | reattach 422 ms | pace 10 ms";
        QTest::newRow("seed 1, cycle 12")
            << quint64(1) << 12
            << "ours-older serial=2258DE2F5D97 | faults: swap-after-write=ours-current serial=7245571EA62B then "
               "written-back-in-its-place | second device: none | actions: click@judged, key-Escape@settled | reattach "
               "2307 ms | pace 10 ms";
    }
    void golden_texts()
    {
        QFETCH(quint64, seed);
        QFETCH(int, cycle);
        QFETCH(QString, text);
        QCOMPARE(make_plan(seed, cycle, image_bytes).text(), text);
    }

    void plans_make_sense_together()
    {
        std::set<int> devices, faults, actions, moments, seconds, afters, in_place;
        for (int i = 0; i < plans_drawn; ++i) {
            const Plan p = make_plan(0xC0FFEE + quint64(i / 50), i % 50 + 1, image_bytes);
            devices.insert(int(p.device));
            seconds.insert(int(p.second));
            QVERIFY2(p.faults.size() == 1 || p.faults.size() == 2, qPrintable(p.text()));
            QVERIFY2(p.faults.size() == 1 || p.faults[0].kind != p.faults[1].kind, qPrintable(p.text()));
            QCOMPARE(p.serial.size(), 12);
            for (Fault const& f : p.faults) {
                faults.insert(int(f.kind));
                if (f.kind == FaultKind::write_error || f.kind == FaultKind::vanish_at_block)
                    QVERIFY2(f.value >= 0 && f.value < blocks, qPrintable(p.text()));
                if (f.kind == FaultKind::corrupt_read)
                    QVERIFY2(f.value >= 0 && f.value < image_bytes, qPrintable(p.text()));
                if (f.kind == FaultKind::slow)
                    QVERIFY2(f.value > 0, qPrintable(p.text()));
            }
            // A swap comes between an offer and a click: the first device is offered and clicked.
            if (p.has(FaultKind::swap)) {
                QVERIFY2(p.device == DeviceKind::ours_older || p.device == DeviceKind::erased_flash, qPrintable(p.text()));
                QVERIFY2(p.swap_serial != p.serial && p.swap_serial.size() == 12, qPrintable(p.text()));
                QVERIFY2(std::any_of(p.actions.begin(), p.actions.end(),
                                     [](Action const& a) {
                                         return a.kind == ActionKind::click && a.moment == Moment::judged;
                                     }),
                         qPrintable(p.text()));
            }
            // A swap after the write: the first device is offered and clicked, and its write
            // can run to its end and leave; the written device staying away is part of it.
            if (p.has(FaultKind::swap_after_write)) {
                QVERIFY2(p.device == DeviceKind::ours_older || p.device == DeviceKind::erased_flash, qPrintable(p.text()));
                QVERIFY2(p.swap_serial != p.serial && p.swap_serial.size() == 12, qPrintable(p.text()));
                QVERIFY2(std::any_of(p.actions.begin(), p.actions.end(),
                                     [](Action const& a) {
                                         return a.kind == ActionKind::click && a.moment == Moment::judged;
                                     }),
                         qPrintable(p.text()));
                for (FaultKind excluded : {FaultKind::swap, FaultKind::never_back, FaultKind::write_error,
                                           FaultKind::otp_read_error, FaultKind::held})
                    QVERIFY2(!p.has(excluded), qPrintable(p.text()));
                afters.insert(int(p.after_write));
                in_place.insert(int(p.swap_device));
            }
            for (int a = 0; a < p.actions.size(); ++a) {
                actions.insert(int(p.actions[a].kind));
                moments.insert(int(p.actions[a].moment));
                if (a > 0)
                    QVERIFY2(int(p.actions[a - 1].moment) <= int(p.actions[a].moment), qPrintable(p.text()));
            }
            QVERIFY(p.reattach_ms >= 300 && p.reattach_ms <= 3000);
            QVERIFY(p.pace_ms >= 5 && p.pace_ms <= 25);
        }
        // Everything on the menu comes up.
        QCOMPARE(int(devices.size()), 6);
        QCOMPARE(int(faults.size()), 10);
        QCOMPARE(int(afters.size()), 4);
        QCOMPARE(int(in_place.size()), 6);
        QCOMPARE(int(actions.size()), 7);
        QCOMPARE(int(moments.size()), 6);
        QCOMPARE(int(seconds.size()), 4);
    }

    void fresh_seeds_differ_and_fit_in_a_double()
    {
        const std::uint64_t a = fresh_seed(), b = fresh_seed();
        QVERIFY(a != b);
        QVERIFY(a < (std::uint64_t(1) << 53) && b < (std::uint64_t(1) << 53));
    }
};

QTEST_GUILESS_MAIN(TestChaosPlan)
#include "tst_chaos_plan.moc"
