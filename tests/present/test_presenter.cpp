// The presenter follows the flow's and the worker's reports: sequences of reports and what the window shows after them.
#include "present/presenter.h"
#include "present/render.h"

#include <QtTest>

#include <vector>

namespace {

struct RecordingSurface : ScreenSurface {
    std::vector<ScreenView> views;
    std::vector<int> progress;
    void show_screen(ScreenView const& view) override { views.push_back(view); }
    void show_progress(int percent) override { progress.push_back(percent); }
    ScreenView const& last() const { return views.back(); }
};

DFU::DeviceInfo m30(QString const& revision)
{
    DFU::DeviceInfo info;
    info.valid = true;
    info.type = Device::Halkora;
    info.FW_revision = revision;
    info.OTP_info.product = Device::make_ProductInfo(Device::ProductInfoRaw{Device::Halkora, 0xFF, 0xFF, 0xFF});
    info.OTP_info.valid = true;
    return info;
}

ScreenModel initial()
{
    ScreenModel m;
    m.cable_hint = QStringLiteral("cable hint");
    m.start_caption = QStringLiteral("start");
    m.carried_type = Device::Halkora;
    m.carried_revision = QStringLiteral("3.2.0");
    return m;
}

// The flow's report of a device taken, with the verdict on it.
void connect_m30(Presenter& p, QString const& revision)
{
    p.device_connected(m30(revision), judge_device(m30(revision), {Device::Halkora, QStringLiteral("3.2.0"), false}));
}

// The reports of the flow for a device that it offers the upgrade to.
void offer(Presenter& p, QString const& revision)
{
    connect_m30(p, revision);
    p.upgrade_possible();
    p.differing_revision();
}

void verify(Presenter& p, bool matches)
{
    connect_m30(p, QStringLiteral("3.2.0"));
    p.verifying();
    if (matches)
        p.matches();
    else
        p.differs();
}

} // namespace

class TestPresenter : public QObject {
    Q_OBJECT

private slots:
    void upgrade_then_verified_is_done()
    {
        RecordingSurface surface;
        Presenter p(&surface, initial(), nullptr);
        p.no_device();
        QCOMPARE(surface.last().status, QStringLiteral("cable hint\nLooking for the device…"));
        offer(p, QStringLiteral("3.1.0"));
        QCOMPARE(surface.last().focus, ScreenView::Focus::Button);
        p.downloading();
        QCOMPARE(surface.last().bar, ScreenView::Bar::Running);
        p.progress(40);
        QCOMPARE(surface.progress, std::vector<int>{40});
        p.download_ended();
        p.upgrade_impossible();
        p.no_device();
        // The device restarts: the window says so, and never shows the cable hint.
        QVERIFY2(surface.last().status.startsWith(QLatin1String("Firmware written. Waiting")),
                 qPrintable(surface.last().status));
        QCOMPARE(surface.last().bar, ScreenView::Bar::Hidden);
        verify(p, true);
        QCOMPARE(surface.last().status, QStringLiteral("Vantrel M30 upgraded to firmware 3.2.0 and verified."));
        QCOMPARE(surface.last().bar_text, QStringLiteral("Done. Disconnect USB cable."));

        // The same device connected again: nothing is written this time.
        p.no_device();
        QCOMPARE(surface.last().status, QStringLiteral("cable hint\nLooking for the device…"));
        verify(p, true);
        QCOMPARE(surface.last().bar_text, QStringLiteral("Up to date. Disconnect USB cable."));
    }

    void waiting_counts_seconds()
    {
        RecordingSurface surface;
        Presenter p(&surface, initial(), nullptr);
        offer(p, QStringLiteral("3.1.0"));
        p.downloading();
        p.download_ended();
        p.no_device();
        QCOMPARE(p.model().waited_s, 0);
        // The count moves on by itself, once a second.
        QTRY_VERIFY_WITH_TIMEOUT(p.model().waited_s >= 1, 10000);
        QVERIFY2(surface.last().status.endsWith(QStringLiteral("(%1 s)").arg(p.model().waited_s)),
                 qPrintable(surface.last().status));
        // The device back ends the count.
        connect_m30(p, QStringLiteral("3.2.0"));
        const int waited = p.model().waited_s;
        const size_t shown = surface.views.size();
        QTest::qWait(1500);
        QCOMPARE(p.model().waited_s, waited);
        QCOMPARE(surface.views.size(), shown);
    }

    // After a write only the written device is verified for it. Another device listed
    // meanwhile is named and left alone; once the wait has ended, others are served while
    // the written device stays told as not verified, until it is back and read back.
    void written_device_not_back_stays_told()
    {
        RecordingSurface surface;
        Presenter p(&surface, initial(), nullptr);
        offer(p, QStringLiteral("3.1.0"));
        p.downloading();
        p.download_ended();
        p.waiting_for_written_device(QStringLiteral("AAAA"));
        p.upgrade_impossible();
        p.no_device();
        p.others_while_waiting(QStringLiteral("AAAA"), {QStringLiteral("BBBB")});
        QCOMPARE(surface.last().status,
                 QStringLiteral("The written device (serial AAAA) has not come back to be verified. Reconnect it: "
                                "disconnect its power cable, then press \"Settings\" while connecting it again."));
        QCOMPARE(surface.last().reason, QStringLiteral("Another device is connected (serial BBBB): nothing is done to "
                                                       "it until the written device is back."));

        // The wait has ended: the other device is judged and served, the written one told.
        p.written_device_not_back(QStringLiteral("AAAA"));
        DFU::DeviceInfo other = m30(QStringLiteral("3.2.0"));
        other.serial = QStringLiteral("BBBB");
        p.device_connected(other, judge_device(other, {Device::Halkora, QStringLiteral("3.2.0"), false}));
        p.verifying();
        p.matches();
        QCOMPARE(surface.last().bar_text, QStringLiteral("Up to date. Disconnect USB cable."));
        QCOMPARE(surface.last().reason,
                 QStringLiteral("Not verified: the written device (serial AAAA) has not come back."));
        p.no_device();
        QVERIFY(surface.last().status.startsWith(QLatin1String("The written device (serial AAAA)")));

        // Back at last: read back for its write, it is done, and nothing is told any more.
        DFU::DeviceInfo written = m30(QStringLiteral("3.2.0"));
        written.serial = QStringLiteral("aaaa");
        p.device_connected(written, judge_device(written, {Device::Halkora, QStringLiteral("3.2.0"), false}));
        p.verifying();
        p.matches();
        QCOMPARE(surface.last().bar_text, QStringLiteral("Done. Disconnect USB cable."));
        QCOMPARE(surface.last().reason, QString());
        p.no_device();
        QCOMPARE(surface.last().status, QStringLiteral("cable hint\nLooking for the device…"));
    }

    void differs_offers_writing_again()
    {
        RecordingSurface surface;
        Presenter p(&surface, initial(), nullptr);
        offer(p, QStringLiteral("3.1.0"));
        p.downloading();
        p.download_ended();
        p.no_device();
        verify(p, false);
        p.upgrade_possible();
        QVERIFY(surface.last().status.startsWith(QLatin1String("FW differs")));
        QCOMPARE(surface.last().button, QStringLiteral("4. Click here to write again"));
        QCOMPARE(surface.last().focus, ScreenView::Focus::Button);
    }

    // A write that failed is told, never as written, until its device goes or the upgrade
    // is clicked again; meanwhile the flow goes on beneath the notice.
    void failed_write_is_told_until_over()
    {
        RecordingSurface surface;
        Presenter p(&surface, initial(), nullptr);
        offer(p, QStringLiteral("3.1.0"));
        p.downloading();
        p.write_failed();
        p.download_ended();
        QCOMPARE(p.model().write, ScreenModel::Write::Failed);
        QVERIFY2(surface.last().notice.startsWith(QLatin1String("The firmware was not written.")),
                 qPrintable(surface.last().notice));
        QVERIFY(surface.last().notice.endsWith(QLatin1String("and click again.")));
        QCOMPARE(surface.last().bar, ScreenView::Bar::Hidden);
        p.upgrade_impossible();
        p.no_device();
        // No restart to wait for: the device stays in its bootloader.
        QCOMPARE(surface.last().status, QStringLiteral("cable hint\nLooking for the device…"));
        offer(p, QString());
        QCOMPARE(surface.last().status, QStringLiteral("Connected to Vantrel M30 (firmware version unknown)."));
        QVERIFY(!surface.last().notice.isEmpty());
        QVERIFY(!p.model().verifying_after_write);
        p.write_failure_over();
        QVERIFY(surface.last().notice.isEmpty());
        // A stray end of a failure changes nothing.
        const size_t shown = surface.views.size();
        p.write_failure_over();
        QCOMPARE(surface.views.size(), shown);
    }

    // Stopped for good: the status says so whatever the worker still reports, and a
    // failure still told says what to do now that the tool has stopped.
    void stopped_stays_stopped()
    {
        RecordingSurface surface;
        Presenter p(&surface, initial(), nullptr);
        offer(p, QStringLiteral("3.1.0"));
        p.downloading();
        p.write_failed();
        p.download_ended();
        p.stopped();
        QCOMPARE(surface.last().status,
                 QStringLiteral("The tool has stopped looking for devices. Close the window to quit."));
        QVERIFY2(surface.last().notice.contains(QLatin1String("The tool has stopped: close it")),
                 qPrintable(surface.last().notice));
        QCOMPARE(surface.last().focus, ScreenView::Focus::Status);
        p.device_problem(int(DFU::DeviceProblem::busy));
        QCOMPARE(surface.last().status,
                 QStringLiteral("The tool has stopped looking for devices. Close the window to quit."));
    }

    // Reports that belong to no write the presenter saw change nothing.
    void stray_download_end_is_ignored()
    {
        RecordingSurface surface;
        Presenter p(&surface, initial(), nullptr);
        p.no_device();
        p.download_ended();
        QCOMPARE(p.model().write, ScreenModel::Write::None);
        QCOMPARE(surface.last().status, QStringLiteral("cable hint\nLooking for the device…"));
    }

    void stop_during_download_says_finishing()
    {
        RecordingSurface surface;
        Presenter p(&surface, initial(), nullptr);
        offer(p, QStringLiteral("3.1.0"));
        p.downloading();
        p.stopping();
        QVERIFY(surface.last().status.startsWith(QLatin1String("Finishing the firmware download")));
        QCOMPARE(surface.last().bar, ScreenView::Bar::Running);
    }

    // A device problem shows while there is no device, and goes with the device's return.
    void problem_follows_the_worker()
    {
        RecordingSurface surface;
        Presenter p(&surface, initial(), nullptr);
        p.no_device();
        p.device_problem(int(DFU::DeviceProblem::busy));
        QVERIFY(surface.last().status.contains(QLatin1String("another program")));
        p.device_problem(int(DFU::DeviceProblem::none));
        QCOMPARE(surface.last().status, QStringLiteral("cable hint\nLooking for the device…"));
        // Shown once per change: the same report again shows nothing new.
        const size_t shown = surface.views.size();
        p.device_problem(int(DFU::DeviceProblem::none));
        QCOMPARE(surface.views.size(), shown);
    }

    // A device this user may not open: the facts of the moment decide what helps, looked
    // at each time the worker reports it.
    void permission_facts_are_looked_at_when_reported()
    {
        RecordingSurface surface;
        Presenter p(&surface, initial(), nullptr);
        AccessFacts facts;
        int looked = 0;
        p.set_access_probe([&facts, &looked] {
            ++looked;
            return facts;
        });
        p.no_device();
        p.device_problem(int(DFU::DeviceProblem::no_access));
        QVERIFY(surface.last().status.contains(QLatin1String("Install the rule")));
        p.device_problem(int(DFU::DeviceProblem::none));
        facts.rule_installed = true;
        p.device_problem(int(DFU::DeviceProblem::no_access));
        QCOMPARE(looked, 2);
        QVERIFY(surface.last().status.contains(QLatin1String("its rule is installed")));
    }

    // A press of the button that the A key enabled where nothing is offered says that
    // nothing starts, until the flow moves on; a press that starts the download does not.
    void press_without_offer_is_told()
    {
        RecordingSurface surface;
        Presenter p(&surface, initial(), nullptr);
        p.no_device();
        DFU::DeviceInfo other = m30(QStringLiteral("1.0"));
        other.type = Device::Durna;
        other.OTP_info.product = Device::make_ProductInfo(Device::ProductInfoRaw{Device::Durna, 0xFF, 0xFF, 0xFF});
        p.device_connected(other, judge_device(other, {Device::Halkora, QStringLiteral("3.2.0"), false}));
        p.invalid_product();
        p.install_pressed();
        QCOMPARE(surface.last().status, QStringLiteral("Nothing was started: no upgrade is offered for this device."));
        QVERIFY(!surface.last().reason.isEmpty());
        p.no_device();
        QCOMPARE(surface.last().status, QStringLiteral("cable hint\nLooking for the device…"));

        offer(p, QStringLiteral("3.1.0"));
        p.downloading();
        p.upgrade_impossible();
        p.install_pressed();
        QVERIFY(surface.last().status.startsWith(QLatin1String("Writing firmware")));
    }
};

QTEST_GUILESS_MAIN(TestPresenter)
#include "test_presenter.moc"
