// The one upgrade sequence against a scripted link: which device calls each command makes, with which serial, and how each device ends.
#include "cli/json_words.h"
#include "fake_device_link.h"
#include "sm/upgrade_session.h"

#include <QtTest>

#include <memory>

namespace {

// The session's reports, written down in the order they come.
class Observer : public UpgradeObserver {
public:
    // Writes each report as one word into the same list the link's calls go to, so a test compares
    // both in their interleaved order.
    explicit Observer(QStringList* trace) : trace_(trace) {}

    void entered(QString const& serial, Phase phase, int wait_ms) override
    {
        *trace_ << QStringLiteral("%1:%2").arg(phase_name(phase), serial)
                       + (phase == Phase::waiting ? QStringLiteral("/%1s").arg(wait_ms / 1000) : QString());
    }
    void progress(QString const& serial, Phase phase, int percent) override
    {
        *trace_ << QStringLiteral("%1:%2:%3%").arg(phase_name(phase), serial).arg(percent);
    }
    void others_while_waiting(QString const& serial, QStringList const& others) override
    {
        *trace_ << QStringLiteral("instead:%1:%2").arg(serial, others.join(QLatin1Char(',')));
    }
    void returned(UpgradeDevice const& device) override { *trace_ << QStringLiteral("back:") + device.serial; }

private:
    static QString phase_name(Phase phase)
    {
        switch (phase) {
        case Phase::writing: return QStringLiteral("writing");
        case Phase::waiting: return QStringLiteral("waiting");
        case Phase::verifying: return QStringLiteral("verifying");
        }
        // Reached only for a value outside the three phases, giving an empty name.
        return QString();
    }

    QStringList* trace_;
};

// "upgraded written 3.2.0": the result, then what is true of the outcome.
QString describe(UpgradeOutcome const& outcome)
{
    // A device that a stop kept from being written has no result.
    QStringList words{outcome.device.serial};
    // The result is dropped only when the outcome was interrupted and nothing was written, which
    // reads "A interrupted".
    if (outcome.written || !outcome.interrupted)
        words << result_name(outcome.result);
    if (outcome.written)
        words << QStringLiteral("written");
    if (outcome.interrupted)
        words << QStringLiteral("interrupted");
    // Only an ended write says how it ended, as in "A write-failed written interrupted forced".
    if (outcome.write_ended)
        words << (outcome.write_forced ? QStringLiteral("forced") : QStringLiteral("silent"));
    // The revision is added only when one was read after the write.
    if (!outcome.revision_after.isEmpty())
        words << outcome.revision_after;
    return words.join(QLatin1Char(' '));
}

QString describe(UpgradeDevice const& device)
{
    // Empty fields are kept between the separators, as in "C|||refused (blank identity)".
    return QStringList{device.serial, device.product, device.revision, judgement_text(device.judgement)}.join(QLatin1Char('|'));
}

UpgradeImage carried_image()
{
    UpgradeImage image;
    image.image = QStringLiteral("firmware.bin");
    image.read_back = QStringLiteral("uploaded_FW.bin");
    // The third field is false, so the session works as a product build rather than a service
    // build.
    image.identity = {Device::Halkora, FakeDeviceLink::carried_revision, false};
    return image;
}

// Long enough that no row waits it out; rows that test a timeout pass 0 instead.
constexpr int wait_long_ms = 60000;

} // namespace

// Runs UpgradeSession against a FakeDeviceLink whose listings, reads, writes and read-backs are
// scripted, and compares the calls and reports it records with expected traces and outcomes.
class TestUpgradeSession : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeDeviceLink> link_;
    std::unique_ptr<WorkerControl> control_;
    QStringList trace_;
    Observer observer_{&trace_};

    UpgradeSession session()
    {
        UpgradeSession session(*link_, *control_, carried_image(), observer_);
        // The scripted listings then follow each other without delay.
        session.scan_pause_ms = 0;
        return session;
    }

    void script(QStringList const& scans, QStringList const& reads, QStringList const& downloads,
                QStringList const& read_backs)
    {
        // A fresh link, control and trace for every test, so no script or stop request carries
        // over.
        link_ = std::make_unique<FakeDeviceLink>();
        control_ = std::make_unique<WorkerControl>();
        trace_.clear();
        link_->scans = scans;
        link_->reads = reads;
        link_->downloads = downloads;
        link_->read_backs = read_backs;
        // Spaces become commas, so a listing of two devices stays one word, "scan:A,B", in the
        // space-joined trace.
        link_->on_call = [this](QString const& call) { trace_ << QString(call).replace(QLatin1Char(' '), QLatin1Char(',')); };
    }

private slots:
    // One device, listed as A, through `upgrade` or `verify`.
    void one_device_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("scans");
        QTest::addColumn<QStringList>("reads");
        QTest::addColumn<QStringList>("downloads");
        QTest::addColumn<QStringList>("read_backs");
        QTest::addColumn<int>("timeout_ms");
        // "N": the device call during which a stop is requested; 0: none.
        QTest::addColumn<int>("stop_at");
        QTest::addColumn<QString>("calls");
        QTest::addColumn<QString>("outcome");

        // For the script columns a row leaves empty.
        const QStringList none;
        // Listed and read, listed again right before the write, written, waited for and read back.
        const QString written =
            "scan:A read:A scan:A writing:A download:A writing:A:100% waiting:A/60s";
        // After the write the device must be listed and read again before it is reported back and
        // read back.
        const QString written_and_back = written + " scan:A read:A back:A verifying:A read-back:A";
        // The first read sees "older" before the write; the second, "current", comes once the
        // device is back.
        QTest::newRow("older revision: written, back, verified")
            << "upgrade" << QStringList{"A", "A", "A"} << QStringList{"older", "current"} << none << none << wait_long_ms
            << 0 << written_and_back + " verifying:A:100%" << "A upgraded written 3.2.0";
        QTest::newRow("carried revision: verified, not written")
            << "upgrade" << QStringList{"A"} << QStringList{"current"} << none << none << wait_long_ms << 0
            << "scan:A read:A verifying:A read-back:A verifying:A:100%" << "A current 3.2.0";
        QTest::newRow("another product: refused, left alone")
            << "upgrade" << QStringList{"A"} << QStringList{"other"} << none << none << wait_long_ms << 0
            << "scan:A read:A" << "A refused";
        QTest::newRow("blank identity: refused") << "upgrade" << QStringList{"A"} << QStringList{"blank"} << none
                                                 << none << wait_long_ms << 0 << "scan:A read:A" << "A refused";
        QTest::newRow("unknown product: refused") << "upgrade" << QStringList{"A"} << QStringList{"unknown"} << none
                                                  << none << wait_long_ms << 0 << "scan:A read:A" << "A refused";
        QTest::newRow("unreadable: unusable") << "upgrade" << QStringList{"A"} << QStringList{"fail"} << none << none
                                              << wait_long_ms << 0 << "scan:A read:A" << "A unusable";
        // Whether nothing or another serial is listed just before the write, the outcome is "gone"
        // and no download is made.
        QTest::newRow("gone before its write: nothing written")
            << "upgrade" << QStringList{"A", "-"} << QStringList{"older"} << none << none << wait_long_ms << 0
            << "scan:A read:A scan:-" << "A gone";
        QTest::newRow("another device in its place before its write: nothing written")
            << "upgrade" << QStringList{"A", "B"} << QStringList{"older"} << none << none << wait_long_ms << 0
            << "scan:A read:A scan:B" << "A gone";
        // A failing write is followed by neither a wait nor a read-back; the outcome still says
        // written, since the write was started.
        QTest::newRow("write fails: told, never read back")
            << "upgrade" << QStringList{"A", "A"} << QStringList{"older"} << QStringList{"74"} << none << wait_long_ms << 0
            << "scan:A read:A scan:A writing:A download:A" << "A write-failed written";
        QTest::newRow("silent write: ended by its guard, told as failed")
            << "upgrade" << QStringList{"A", "A"} << QStringList{"older"} << QStringList{"silent"} << none << wait_long_ms
            << 0 << "scan:A read:A scan:A writing:A download:A download-ended:A" << "A write-failed written silent";
        // stop_at 4 is the download call, counting scans, reads and downloads from 1; the silent
        // write is still ended by its guard, so the outcome says silent, not forced.
        QTest::newRow("silent write while a stop waits for it: ended all the same, not forced")
            << "upgrade" << QStringList{"A", "A"} << QStringList{"older"} << QStringList{"silent"} << none << wait_long_ms
            << 4 << "scan:A read:A scan:A writing:A download:A download-ended:A"
            << "A write-failed written interrupted silent";
        QTest::newRow("whole image written, leave unanswered: the read-back decides")
            << "upgrade" << QStringList{"A", "A", "A"} << QStringList{"older", "current"} << QStringList{"74+"} << none
            << wait_long_ms << 0 << written_and_back + " verifying:A:100%" << "A upgraded written 3.2.0";
        QTest::newRow("read-back differs")
            << "upgrade" << QStringList{"A", "A", "A"} << QStringList{"older", "current"} << none
            << QStringList{"differs"} << wait_long_ms << 0 << written_and_back << "A differs written 3.2.0";
        // With a timeout of 0 the session lists once after the write, finds nothing and gives up.
        QTest::newRow("not back in time")
            << "upgrade" << QStringList{"A", "A", "-"} << QStringList{"older"} << none << none << 0 << 0
            << "scan:A read:A scan:A writing:A download:A writing:A:100% waiting:A/0s scan:-" << "A not-back written";
        // A failed read-back sends the session back to waiting, so the device is listed, read and
        // read back a second time, using the fourth scan and the third read.
        QTest::newRow("gone again during the read-back: waited for again")
            << "upgrade" << QStringList{"A", "A", "A", "A"} << QStringList{"older", "current", "current"} << none
            << QStringList{"read_failed"} << wait_long_ms << 0
            << written_and_back + " scan:A read:A back:A verifying:A read-back:A verifying:A:100%"
            << "A upgraded written 3.2.0";
        // With no time left after a failed read-back there is no second try; the outcome keeps the
        // revision read when the device came back.
        QTest::newRow("never read back in time: not verified")
            << "upgrade" << QStringList{"A", "A", "A"} << QStringList{"older", "current"} << none
            << QStringList{"read_failed"} << 0 << 0
            << "scan:A read:A scan:A writing:A download:A writing:A:100% waiting:A/0s scan:A read:A back:A verifying:A "
               "read-back:A"
            << "A not-back written 3.2.0";
        // After the write, only the device that was written counts: another one listed in
        // its place is named, and never read or read back instead of it.
        QTest::newRow("swap after the write: another device, the written one never back")
            << "upgrade" << QStringList{"A", "A", "B"} << QStringList{"older"} << none << none << 0 << 0
            << "scan:A read:A scan:A writing:A download:A writing:A:100% waiting:A/0s scan:B instead:A:B"
            << "A not-back written";
        // "instead" is reported only when the other devices change: the second listing of B adds
        // nothing, and A's return gives the empty "instead:A:".
        QTest::newRow("swap after the write: the written one comes back late")
            << "upgrade" << QStringList{"A", "A", "B", "B", "A"} << QStringList{"older", "current"} << none << none
            << wait_long_ms << 0
            << written + " scan:B instead:A:B scan:B scan:A read:A instead:A: back:A verifying:A read-back:A "
                         "verifying:A:100%"
            << "A upgraded written 3.2.0";
        QTest::newRow("swap after the write: both listed, only the written one is read back")
            << "upgrade" << QStringList{"A", "A", "B", "A B"} << QStringList{"older", "current"} << none << none
            << wait_long_ms << 0
            << written + " scan:B instead:A:B scan:A,B read:A instead:A: back:A verifying:A read-back:A "
                         "verifying:A:100%"
            << "A upgraded written 3.2.0";
        // B leaving also counts as a change and is reported with an empty list.
        QTest::newRow("swap after the write: the other goes, then the written one is back")
            << "upgrade" << QStringList{"A", "A", "B", "-", "A"} << QStringList{"older", "current"} << none << none
            << wait_long_ms << 0
            << written + " scan:B instead:A:B scan:- instead:A: scan:A read:A back:A verifying:A read-back:A "
                         "verifying:A:100%"
            << "A upgraded written 3.2.0";
        // stop_at 6 falls on the second listing of B; the session stops waiting and never reads B.
        QTest::newRow("swap after the write, then a stop: not verified, nothing done to the other")
            << "upgrade" << QStringList{"A", "A", "B", "B"} << QStringList{"older"} << none << none << wait_long_ms << 6
            << written + " scan:B instead:A:B scan:B" << "A not-back written interrupted";
        // stop_at 2 is the first read and 3 the listing before the write; either stop prevents the
        // download.
        QTest::newRow("stop before the write: nothing written")
            << "upgrade" << QStringList{"A"} << QStringList{"older"} << none << none << wait_long_ms << 2
            << "scan:A read:A" << "A interrupted";
        QTest::newRow("stop while it is listed again: nothing written")
            << "upgrade" << QStringList{"A", "A"} << QStringList{"older"} << none << none << wait_long_ms << 3
            << "scan:A read:A scan:A" << "A interrupted";
        // A stop during the write lets it finish and report 100%, but the session then neither
        // waits nor reads back.
        QTest::newRow("stop during the write: finished, then nothing more")
            << "upgrade" << QStringList{"A", "A", "A"} << QStringList{"older"} << none << none << wait_long_ms << 4
            << "scan:A read:A scan:A writing:A download:A writing:A:100%" << "A not-back written interrupted";
        QTest::newRow("stop during a write that fails: told, then nothing more")
            << "upgrade" << QStringList{"A", "A", "A"} << QStringList{"older"} << QStringList{"74"} << none
            << wait_long_ms << 4 << "scan:A read:A scan:A writing:A download:A" << "A write-failed written interrupted";
        // verify never writes: an older device is only read back and reported as differing.
        QTest::newRow("verify: an older revision differs, nothing written")
            << "verify" << QStringList{"A"} << QStringList{"older"} << none << QStringList{"differs"} << wait_long_ms
            << 0 << "scan:A read:A verifying:A read-back:A" << "A differs";
        QTest::newRow("verify: another product is left alone")
            << "verify" << QStringList{"A"} << QStringList{"other"} << none << none << wait_long_ms << 0
            << "scan:A read:A" << "A refused";
    }

    void one_device()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, scans);
        QFETCH(QStringList, reads);
        QFETCH(QStringList, downloads);
        QFETCH(QStringList, read_backs);
        QFETCH(int, timeout_ms);
        QFETCH(int, stop_at);
        QFETCH(QString, calls);
        QFETCH(QString, outcome);

        script(scans, reads, downloads, read_backs);
        // The action runs during the stop_at-th link call, counting from 1.
        if (stop_at > 0)
            link_->actions.insert(stop_at, [this]() { control_->request_stop(); });
        UpgradeSession bench = session();
        const QList<UpgradeDevice> listed = bench.list();
        QCOMPARE(listed.size(), 1);
        const UpgradeOutcome result =
            command == QLatin1String("verify") ? bench.verify(listed.first()) : bench.upgrade(listed.first(), timeout_ms);
        QCOMPARE(trace_.join(QLatin1Char(' ')), calls);
        QCOMPARE(describe(result), outcome);
        // Whether the write finished, failed or was ended, none is left running afterwards.
        QVERIFY(!control_->downloading());
        // Whether a failed write still stands is the outcome's own word.
        QCOMPARE(control_->write_failure_outstanding(), result.result == UpgradeResult::write_failed);
    }

    // A user who insists ends the write under way (three Ctrl-C): a write that was ended,
    // after which nothing more is done.
    void insisting_ends_the_write()
    {
        script({"A", "A", "A"}, {"older"}, {}, {});
        // During the download call a stop is requested and the write is then forced to end;
        // force_end_download reports true here because a download is running.
        link_->actions.insert(4, [this]() {
            control_->request_stop();
            QVERIFY(control_->force_end_download());
        });
        UpgradeSession bench = session();
        const UpgradeOutcome result = bench.upgrade(bench.list().first(), wait_long_ms);
        // Compared with link_->calls, which holds only the link's calls, without the observer's
        // reports.
        QCOMPARE(link_->calls, (QStringList{"scan:A", "read:A", "scan:A", "download:A", "download-ended:A"}));
        QCOMPARE(describe(result), QStringLiteral("A write-failed written interrupted forced"));
        QVERIFY(control_->write_failure_outstanding());
        // With the write already ended, a second forced end finds nothing and returns false.
        QVERIFY(!control_->force_end_download());
    }

    void listing_judges_every_device()
    {
        // A single listing of five entries; only the three plain serials are read, in listing
        // order, each using the next scripted read, while the other two entries are judged from
        // the listing alone.
        script({QStringLiteral("A B C +1209:70b1 !access")}, {"older", "other", "blank"}, {}, {});
        const QList<UpgradeDevice> listed = session().list();
        QStringList described;
        for (UpgradeDevice const& device : listed)
            described << describe(device);
        QCOMPARE(described, (QStringList{"A|M30|3.1.0|upgrade", "B|Tor-20|3.1.0|refused (other product)",
                                         "C|||refused (blank identity)", "UNKNOWN|1209:70b1||refused (other product)",
                                         "|||unusable (no permission)"}));
        // link_->calls keeps the listing's spaces, unlike the trace.
        QCOMPARE(link_->calls, (QStringList{"scan:A B C +1209:70b1 !access", "read:A", "read:B", "read:C"}));
    }

    // A device is worked once while it stays plugged in; plugged in again, it is worked
    // again. Refused devices are told once per plug as well.
    void watch_works_each_plug_once()
    {
        // Scans one to three upgrade A; the fourth still lists A, so it is not worked again; the
        // fifth adds an entry that is refused once; the sixth lists nothing, so A counts as
        // unplugged; the seventh lists A again, which is read and read back as current.
        script({"A", "A", "A", "A", "A +1209:70b1", "-", "A"}, {"older", "current", "current"}, {}, {});
        // Requesting a stop once the listings run out ends the watch; "scan:end" in the calls
        // marks that point.
        link_->on_script_end = [this]() { control_->request_stop(); };
        QStringList outcomes;
        session().watch(wait_long_ms, [&outcomes](UpgradeOutcome const& outcome) { outcomes << describe(outcome); });
        QCOMPARE(outcomes, (QStringList{"A upgraded written 3.2.0", "UNKNOWN refused", "A current 3.2.0"}));
        QCOMPARE(link_->calls,
                 (QStringList{"scan:A", "read:A", "scan:A", "download:A", "scan:A", "read:A", "read-back:A", "scan:A",
                              "scan:A +1209:70b1", "scan:-", "scan:A", "read:A", "read-back:A", "scan:end"}));
    }

    // A stop while watching: the write under way is finished and reported, nothing follows.
    void watch_stopped_during_a_write()
    {
        script({"A", "A", "A"}, {"older"}, {}, {});
        // The fourth call is the download; the interrupted outcome is reported and watch returns
        // without another listing.
        link_->actions.insert(4, [this]() { control_->request_stop(); });
        QStringList outcomes;
        session().watch(wait_long_ms, [&outcomes](UpgradeOutcome const& outcome) { outcomes << describe(outcome); });
        QCOMPARE(outcomes, QStringList{"A not-back written interrupted"});
        QCOMPARE(link_->calls, (QStringList{"scan:A", "read:A", "scan:A", "download:A"}));
    }

    void wait_for_device_data()
    {
        // An empty serial waits for any device.
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QStringList>("scans");
        QTest::addColumn<int>("timeout_ms");
        QTest::addColumn<bool>("came");
        // How many listings the wait makes, counted as link calls, since this script reads
        // nothing.
        QTest::addColumn<int>("listings");
        QTest::newRow("any device, it comes") << "" << QStringList{"-", "-", "B"} << wait_long_ms << true << 3;
        QTest::newRow("that serial, another comes first")
            << "A" << QStringList{"B", "A B"} << wait_long_ms << true << 2;
        // With a timeout of 0 the wait lists once and gives up.
        QTest::newRow("none in time") << "A" << QStringList{"B"} << 0 << false << 1;
    }

    void wait_for_device()
    {
        QFETCH(QString, serial);
        QFETCH(QStringList, scans);
        QFETCH(int, timeout_ms);
        QFETCH(bool, came);
        QFETCH(int, listings);
        script(scans, {}, {}, {});
        // Ends the wait if the scripted listings run out before it returns.
        link_->on_script_end = [this]() { control_->request_stop(); };
        QCOMPARE(session().wait_for_device(serial, timeout_ms), came);
        QCOMPARE(link_->calls.size(), listings);
    }
};

QTEST_GUILESS_MAIN(TestUpgradeSession)
#include "test_upgrade_session.moc"
