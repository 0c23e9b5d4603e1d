// The upgrade flow driven by a worker that is never started: the test emits its signals.
#include "dfu/dfu_util_link.h"
#include "log_capture.h"
#include "sm/sm_a.h"
#include "sm/sm_b.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

// The identity start_flow carries by default; the device kinds below are built around it, so
// "same" matches it in type and revision and most other kinds change one of the two.
const Device::Type desired_type = Device::Halkora;
// The flow compares revisions case-sensitively: "case_only" differs from this only in letter case
// and still leads to B2 in the table.
const QString desired_rev = QStringLiteral("3.2.0-rc1");

// The OTP product type is always set equal to the record's type, so the blank flag is the only OTP
// field that separates the kinds.
DFU::DeviceInfo make_info(bool valid, Device::Type type, QString revision, bool blank = false)
{
    DFU::DeviceInfo info;
    info.valid = valid;
    info.type = type;
    info.FW_revision = revision;
    info.OTP_info.blank = blank;
    info.OTP_info.product.type = type;
    return info;
}

// The devices the flow is shown, by the name the tables use.
DFU::DeviceInfo device(QString const& kind)
{
    if (kind == QLatin1String("same"))
        return make_info(true, desired_type, desired_rev);
    if (kind == QLatin1String("other_rev"))
        return make_info(true, desired_type, QStringLiteral("3.1.0"));
    if (kind == QLatin1String("case_only"))
        return make_info(true, desired_type, QStringLiteral("3.2.0-RC1"));
    if (kind == QLatin1String("no_rev"))
        return make_info(true, desired_type, QString());
    if (kind == QLatin1String("other_product"))
        return make_info(true, Device::Korvath, desired_rev);
    if (kind == QLatin1String("blank"))
        return make_info(true, desired_type, desired_rev, true);
    if (kind == QLatin1String("blank_other_product"))
        return make_info(true, Device::Korvath, QStringLiteral("1.0"), true);
    // The only kind with valid false; the table expects no guard to hold for it, so the flow stays
    // in B1 and emits nothing.
    if (kind == QLatin1String("not_read"))
        return make_info(false, Device::Invalid, QString());
    // A name missing from this list aborts the run, so a typo in a table fails loudly instead of
    // yielding a default record.
    qFatal("unknown device kind");
    return {};
}

} // namespace

// Drives SM_B with signals emitted by hand on a worker that never runs, and checks the state after
// each event, the flow's signals in emission order, and the command the flow leaves on the worker.
class TestSmB : public QObject {
    Q_OBJECT

    // The worker is never started: its link is never used.
    DFU::DfuUtilLink link_{QString(), QString()};
    // Supplies only the signals the test emits and the command the flow sets on it; a new worker
    // is built for every flow.
    std::unique_ptr<SM_A> worker_;
    // Built with a raw pointer to worker_, so it has to be destroyed before the worker, as cleanup
    // does.
    std::unique_ptr<SM_B> flow_;
    // Signal names in the order the flow emitted them, appended by the lambdas that record
    // connects.
    QStringList emitted_;
    // Incremented before each DevConn or WrittenBack emission, so no two records sent by one test
    // object share a number.
    quint64 connection_ = 0;

    QString state() const
    {
        // The flow is expected to have exactly one active state, whose name starts with its
        // two-character label: "B1: No (DFU-SE) dev. conn." gives "B1". An empty or larger set, as
        // after a stop, gives "none".
        const auto active = flow_->configuration();
        return active.size() == 1 ? (*active.begin())->objectName().left(2) : QStringLiteral("none");
    }

    void record(void (SM_B::*signal)(), char const* name)
    {
        // The lambda keeps only the pointer; every caller passes a string literal, which lives for
        // the whole run.
        connect(flow_.get(), signal, this, [this, name]() { emitted_ << QLatin1String(name); });
    }

    // Every signal is connected before start, so signals emitted on entering the initial state are
    // recorded too; QStateMachine::start takes effect only once the event loop runs, hence the
    // wait on started.
    void start_flow(Device::Type id = desired_type, QString revision = desired_rev, bool service_build = false)
    {
        // The default-built image and the shared link are never used, because the test emits the
        // worker's signals itself.
        worker_.reset(new SM_A(link_, UpgradeImage(), nullptr));
        flow_.reset(new SM_B(worker_.get(), CarriedIdentity{id, revision, service_build}));
        record(&SM_B::sig_UpgradeImpossible, "UpgradeImpossible");
        record(&SM_B::sig_UpgradePossible, "UpgradePossible");
        record(&SM_B::sig_DifferingRevision, "DifferingRevision");
        record(&SM_B::sig_DoDownload, "DoDownload");
        record(&SM_B::sig_UploadingVerifying, "UploadingVerifying");
        record(&SM_B::sig_FwMatches, "FwMatches");
        record(&SM_B::sig_FwDiffers, "FwDiffers");
        record(&SM_B::sig_DeviceConnected, "DeviceConnected");
        record(&SM_B::sig_InvalidProduct, "InvalidProduct");
        record(&SM_B::sig_FwDownloading, "FwDownloading");
        QSignalSpy started(flow_.get(), &QStateMachine::started);
        flow_->start();
        QVERIFY(started.wait());
    }

    // One event as the tables name it: a worker signal, or the user's click.
    void apply(QString const& event)
    {
        // "DevConn:" is eight characters long and "WrittenBack:" twelve, so mid() leaves the
        // device kind: "DevConn:other_rev" gives "other_rev".
        if (event.startsWith(QLatin1String("DevConn:")))
            emit worker_->sig_DevConn(device(event.mid(8)), ++connection_);
        else if (event.startsWith(QLatin1String("WrittenBack:")))
            emit worker_->sig_WrittenDeviceBack(device(event.mid(12)), ++connection_);
        else if (event == QLatin1String("NoDevConn"))
            emit worker_->sig_NoDevConn();
        else if (event == QLatin1String("Matches"))
            emit worker_->sig_FwUploadedMatches();
        else if (event == QLatin1String("Differs"))
            emit worker_->sig_FwUploadedDiffers();
        else if (event == QLatin1String("DeviceError"))
            emit worker_->sig_DeviceError(QStringLiteral("dfu-util: No DFU capable USB device available"));
        else if (event == QLatin1String("DoDownload"))
            flow_->do_download();
        else if (event == QLatin1String("Downloading"))
            emit worker_->sig_FwDownloading();
        else
            QFAIL(qPrintable(QStringLiteral("unknown event ") + event));
        // Lets queued handling run, so the flow has acted on the event before state() or emitted_
        // is read.
        QCoreApplication::processEvents();
    }

private slots:
    void cleanup()
    {
        // Runs after each test function; the flow goes first because it holds the worker's
        // pointer, and the recorded names are dropped so the next test starts empty.
        flow_.reset();
        worker_.reset();
        emitted_.clear();
    }

    void start_enters_B1()
    {
        start_flow();
        QCOMPARE(state(), QStringLiteral("B1"));
        QCOMPARE(emitted_, QStringList{QStringLiteral("UpgradeImpossible")});
        // Pins the full name whose first two characters state() relies on.
        QCOMPARE(flow_->B1->objectName(), QStringLiteral("B1: No (DFU-SE) dev. conn."));
    }

    // Each transition row, the signals in the order the flow emits them, and the events
    // that a state does not name, which change nothing.
    void events_data()
    {
        // Per row: the events, the state label after each event (one per event), every signal
        // emitted across the whole row, and the worker's command at the end.
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<QStringList>("signals_");
        // Kept as an int; events() casts get_command() the same way before comparing.
        QTest::addColumn<int>("command");

        // Rows that never reach a state that sets a command keep the default SM_A::None.
        auto row = [](char const* name, QStringList events, QStringList states, QStringList signals_,
                      SM_A::Command command = SM_A::None) {
            QTest::newRow(name) << events << states << signals_ << int(command);
        };
        // do_download emits DoDownload in every state, as this row and the B3, B6, B8 and B9 rows
        // show, even where no transition follows.
        row("B1 ignores everything but DevConn",
            {"NoDevConn", "DoDownload", "Matches", "Differs", "DeviceError", "Downloading"},
            {"B1", "B1", "B1", "B1", "B1", "B1"}, {"DoDownload"});
        // A blank OTP is judged before the product, so a blank device of another product also goes
        // to B9, not B8.
        row("blank OTP -> B9", {"DevConn:blank"}, {"B9"}, {"DeviceConnected", "UpgradeImpossible", "DifferingRevision"});
        row("blank OTP of another product -> B9", {"DevConn:blank_other_product"}, {"B9"},
            {"DeviceConnected", "UpgradeImpossible", "DifferingRevision"});
        row("other product -> B8", {"DevConn:other_product"}, {"B8"}, {"DeviceConnected", "InvalidProduct"});
        row("other revision -> B2", {"DevConn:other_rev"}, {"B2"},
            {"DeviceConnected", "UpgradePossible", "DifferingRevision"});
        row("revision differing in case -> B2", {"DevConn:case_only"}, {"B2"},
            {"DeviceConnected", "UpgradePossible", "DifferingRevision"});
        row("firmware of another product (no revision) -> B2", {"DevConn:no_rev"}, {"B2"},
            {"DeviceConnected", "UpgradePossible", "DifferingRevision"});
        // Only the carried revision leads to B4, which sets UploadVerify on the worker.
        row("same revision -> B4", {"DevConn:same"}, {"B4"}, {"DeviceConnected", "UploadingVerifying"},
            SM_A::UploadVerify);
        row("record not read: no guard holds", {"DevConn:not_read"}, {"B1"}, {});

        // Leaving B3 does not reset the command: the Download set when B3 was reached is still
        // there after the return to B1.
        row("B2 download -> B3, gone -> B1", {"DevConn:other_rev", "DoDownload", "NoDevConn"}, {"B2", "B3", "B1"},
            {"DeviceConnected", "UpgradePossible", "DifferingRevision", "DoDownload", "UpgradeImpossible"},
            SM_A::Download);
        row("B2 gone -> B1", {"DevConn:other_rev", "NoDevConn"}, {"B2", "B1"},
            {"DeviceConnected", "UpgradePossible", "DifferingRevision", "UpgradeImpossible"});
        // Once in B2, worker results and a further DevConn change nothing, even a DevConn carrying
        // the matching revision.
        row("B2 ignores results and a second DevConn", {"DevConn:other_rev", "Matches", "Differs", "DevConn:same"},
            {"B2", "B2", "B2", "B2"}, {"DeviceConnected", "UpgradePossible", "DifferingRevision"});
        row("B3 ignores all but NoDevConn", {"DevConn:other_rev", "DoDownload", "DoDownload", "Matches", "DevConn:same"},
            {"B2", "B3", "B3", "B3", "B3"},
            {"DeviceConnected", "UpgradePossible", "DifferingRevision", "DoDownload", "DoDownload"}, SM_A::Download);
        row("B4 matches -> B6, gone -> B1", {"DevConn:same", "Matches", "NoDevConn"}, {"B4", "B6", "B1"},
            {"DeviceConnected", "UploadingVerifying", "FwMatches", "UpgradeImpossible"}, SM_A::UploadVerify);
        row("B4 differs -> B7", {"DevConn:same", "Differs"}, {"B4", "B7"},
            {"DeviceConnected", "UploadingVerifying", "UpgradePossible", "FwDiffers"}, SM_A::UploadVerify);
        // A device gone before its read-back was compared with nothing: no difference is said.
        row("B4 gone before its result -> B1", {"DevConn:same", "NoDevConn", "DoDownload", "DevConn:other_rev", "Matches"},
            {"B4", "B1", "B1", "B2", "B2"},
            {"DeviceConnected", "UploadingVerifying", "UpgradeImpossible", "DoDownload", "DeviceConnected",
             "UpgradePossible", "DifferingRevision"},
            SM_A::UploadVerify);
        // The written device back: its read-back decides, whatever it runs now; the worker
        // reads it back within its upgrade, so no command is given.
        row("written device back -> B4 -> B6, no command",
            {"DevConn:other_rev", "DoDownload", "NoDevConn", "WrittenBack:same", "Matches"}, {"B2", "B3", "B1", "B4", "B6"},
            {"DeviceConnected", "UpgradePossible", "DifferingRevision", "DoDownload", "UpgradeImpossible",
             "DeviceConnected", "UploadingVerifying", "FwMatches"},
            SM_A::Download);
        // The written device is judged by its read-back alone: it reaches B4 even with the old
        // revision, and Differs then leads to B7.
        row("written device back with the old revision -> B4 -> B7",
            {"DevConn:other_rev", "DoDownload", "NoDevConn", "WrittenBack:other_rev", "Differs"},
            {"B2", "B3", "B1", "B4", "B7"},
            {"DeviceConnected", "UpgradePossible", "DifferingRevision", "DoDownload", "UpgradeImpossible",
             "DeviceConnected", "UploadingVerifying", "UpgradePossible", "FwDiffers"},
            SM_A::Download);
        // B6 reacts to neither a download request nor a later Differs result.
        row("B6 ignores a download", {"DevConn:same", "Matches", "DoDownload", "Differs"}, {"B4", "B6", "B6", "B6"},
            {"DeviceConnected", "UploadingVerifying", "FwMatches", "DoDownload"}, SM_A::UploadVerify);
        // From B7 a download is offered again; going to B3 replaces UploadVerify with Download.
        row("B7 download -> B3", {"DevConn:same", "Differs", "DoDownload"}, {"B4", "B7", "B3"},
            {"DeviceConnected", "UploadingVerifying", "UpgradePossible", "FwDiffers", "DoDownload"}, SM_A::Download);
        row("B7 gone -> B1", {"DevConn:same", "Differs", "NoDevConn"}, {"B4", "B7", "B1"},
            {"DeviceConnected", "UploadingVerifying", "UpgradePossible", "FwDiffers", "UpgradeImpossible"},
            SM_A::UploadVerify);
        // Only NoDevConn leaves B8; a download request emits its signal but sets no command, and
        // the worker's Downloading signal is not passed on.
        row("B8 leaves only when gone", {"DevConn:other_product", "DoDownload", "Matches", "Downloading", "NoDevConn"},
            {"B8", "B8", "B8", "B8", "B1"}, {"DeviceConnected", "InvalidProduct", "DoDownload", "UpgradeImpossible"});
        // The product build never writes to a blank device, even after A enabled the button.
        row("B9 ignores a download", {"DevConn:blank", "DoDownload", "Downloading"}, {"B9", "B9", "B9"},
            {"DeviceConnected", "UpgradeImpossible", "DifferingRevision", "DoDownload"});
        // The worker's Downloading signal becomes FwDownloading only in B3; the B1, B8 and B9 rows
        // show it dropped elsewhere.
        row("B3 reports the download's start", {"DevConn:other_rev", "DoDownload", "Downloading"}, {"B2", "B3", "B3"},
            {"DeviceConnected", "UpgradePossible", "DifferingRevision", "DoDownload", "FwDownloading"},
            SM_A::Download);
        row("B9 gone -> B1", {"DevConn:blank", "NoDevConn"}, {"B9", "B1"},
            {"DeviceConnected", "UpgradeImpossible", "DifferingRevision", "UpgradeImpossible"});

        // A download that failed leaves either the old revision, or a new info block over
        // a broken image: only a read-back equal to the image leads to B6.
        row("failed download, old revision -> B2 again",
            {"DevConn:other_rev", "DoDownload", "NoDevConn", "DevConn:other_rev"}, {"B2", "B3", "B1", "B2"},
            {"DeviceConnected", "UpgradePossible", "DifferingRevision", "DoDownload", "UpgradeImpossible",
             "DeviceConnected", "UpgradePossible", "DifferingRevision"},
            SM_A::Download);
        // The final command is UploadVerify from reaching B4, which replaced the earlier Download.
        row("failed download, new info block -> B7",
            {"DevConn:other_rev", "DoDownload", "NoDevConn", "DevConn:same", "Differs"}, {"B2", "B3", "B1", "B4", "B7"},
            {"DeviceConnected", "UpgradePossible", "DifferingRevision", "DoDownload", "UpgradeImpossible",
             "DeviceConnected", "UploadingVerifying", "UpgradePossible", "FwDiffers"},
            SM_A::UploadVerify);
    }

    void events()
    {
        QFETCH(QStringList, events);
        QFETCH(QStringList, states);
        QFETCH(QStringList, signals_);
        QFETCH(int, command);

        start_flow();
        // Drops the UpgradeImpossible emitted on entering B1, so each row lists only what its own
        // events cause.
        emitted_.clear();
        QStringList visited;
        for (QString const& event : events) {
            apply(event);
            visited << state();
        }
        QCOMPARE(visited, states);
        QCOMPARE(emitted_, signals_);
        QCOMPARE(int(worker_->get_command()), command);
    }

    void service_build_offers_blank_device()
    {
        // The third identity field set: a blank device is offered for writing, with
        // UpgradePossible instead of UpgradeImpossible on entering B9, and a download request
        // moves on to B3, unlike the table row "B9 ignores a download".
        start_flow(desired_type, desired_rev, true);
        emitted_.clear();
        apply(QStringLiteral("DevConn:blank"));
        QCOMPARE(state(), QStringLiteral("B9"));
        QCOMPARE(emitted_, (QStringList{"DeviceConnected", "UpgradePossible", "DifferingRevision"}));
        apply(QStringLiteral("DoDownload"));
        QCOMPARE(state(), QStringLiteral("B3"));
        QCOMPARE(worker_->get_command(), SM_A::Download);
    }

    void embedded_firmware_without_info_block_refuses_every_product()
    {
        // With an invalid type and no revision carried, even a device whose type equals
        // desired_type is sent to B8.
        start_flow(Device::Invalid, QString());
        emitted_.clear();
        apply(QStringLiteral("DevConn:no_rev"));
        QCOMPARE(state(), QStringLiteral("B8"));
        QCOMPARE(emitted_, (QStringList{"DeviceConnected", "InvalidProduct"}));
    }

    // The guards and the transition out of B1 judge the record sent with each signal,
    // also when several are queued before the flow looks at the first.
    void each_devconn_is_judged_by_its_own_record()
    {
        start_flow();
        emitted_.clear();
        // Emitted from another thread, the signals are queued for the flow's thread; the isEmpty
        // check confirms nothing ran before the main thread spun its event loop.
        std::unique_ptr<QThread> sender(QThread::create([this]() {
            emit worker_->sig_DevConn(device(QStringLiteral("other_product")), 1);
            emit worker_->sig_NoDevConn();
            emit worker_->sig_DevConn(device(QStringLiteral("other_rev")), 2);
        }));
        sender->start();
        QVERIFY(sender->wait(5000));
        QVERIFY(emitted_.isEmpty());

        // Spins the event loop until the queue is worked off; the signals show the first record
        // judged as another product, then dropped by NoDevConn, then the second judged on its own.
        QTRY_COMPARE(state(), QStringLiteral("B2"));
        QCOMPARE(emitted_, (QStringList{"DeviceConnected", "InvalidProduct", "UpgradeImpossible", "DeviceConnected",
                                        "UpgradePossible", "DifferingRevision"}));
        // The stored record is the one sent with the last DevConn, not the first.
        QCOMPARE(flow_->device_info.FW_revision, QStringLiteral("3.1.0"));
        QCOMPARE(flow_->device_info.type, desired_type);
    }

    void device_info_is_kept_until_B1()
    {
        start_flow();
        apply(QStringLiteral("DevConn:other_rev"));
        QCOMPARE(flow_->device_info.valid, true);
        QCOMPARE(flow_->device_info.FW_revision, QStringLiteral("3.1.0"));
        apply(QStringLiteral("NoDevConn"));
        // Entering B1 resets the stored record to default values.
        QCOMPARE(flow_->device_info.valid, false);
        QCOMPARE(flow_->device_info.FW_revision, QString());
    }

    void stopping_emits_nothing()
    {
        start_flow();
        emitted_.clear();
        QSignalSpy stopped(flow_.get(), &QStateMachine::stopped);
        flow_->stop();
        QVERIFY(stopped.wait());
        // After stopped, a worker signal reaches no state, so nothing is emitted.
        apply(QStringLiteral("DevConn:other_rev"));
        QCOMPARE(emitted_, QStringList());
    }

    void debug_trace_follows_the_actions()
    {
        // Built without record(), so only the debug output shows the signals; LogCapture keeps the
        // lines logged while it exists.
        LogCapture log;
        worker_.reset(new SM_A(link_, UpgradeImage(), nullptr));
        flow_.reset(new SM_B(worker_.get(), CarriedIdentity{desired_type, desired_rev, false}));
        flow_->enable_debug_output();
        QSignalSpy started(flow_.get(), &QStateMachine::started);
        flow_->start();
        QVERIFY(started.wait());
        emit worker_->sig_DevConn(device(QStringLiteral("other_rev")), 1);
        QCoreApplication::processEvents();

        // The order is part of the check: UpgradeImpossible is logged before the B1 entry line,
        // and the device record is printed before the signals of the transition out of B1.
        const QStringList expected{
            "SM_A created",
            "SM_B: Add connections to show emitted signals",
            "SM_B: /sig_UpgradeImpossible",
            "SM_B: entered B1: No (DFU-SE) dev. conn.",
            "Device connected with:\nDeviceInfo:\n\tDevice type:\t140\n\tFW_revision:\t3.1.0\n",
            "SM_B: /sig_DeviceConnected",
            "SM_B: /sig_UpgradePossible",
            "SM_B: /sig_DifferingRevision",
            "SM_B: entered B2: Conn. to (DFU-SE) dev. with diff. FW rev.",
        };
        QCOMPARE(log.lines(), expected);
    }
};

QTEST_GUILESS_MAIN(TestSmB)
#include "test_sm_b.moc"
