// The device worker's steps, run in the test's thread against a scripted link: every signal and every device call, in order.
#include "fake_device_link.h"
#include "sm/sm_a.h"

#include <QtTest>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// One pass in which the scan finds nothing. The worker enters A0 and A1, tells that no device is
// connected, enters A2, reports scanning, and the link records the scan answered "-". Rows whose
// scans are empty use it as the start of their expected trace.
const QString no_device_pass = QStringLiteral("A0 A1 NoDevConn A2 scanning scan:-");
// The common opening of the rows whose first scan lists A. After that scan the worker emits
// readingInfo and a second NoDevConn, and only then does the link record the read of A. Each
// expected trace goes on from that read's outcome.
const QString first_read = QStringLiteral("A0 A1 NoDevConn A2 scanning scan:A readingInfo NoDevConn read:A");
// The script is used up: the worker is stopped at its next scan and ends at A1.
const QString end_of_script = QStringLiteral("A2 scanning scan:end cancel A0 A1");
// Far longer than any row needs when each pause is as long as it should be.
constexpr int watchdog_s = 60;

// Builds the upgrade image handed to every worker in this file. It has fixed image and read-back
// texts, and an identity made from Device::Halkora, the fake link's carried_revision and false.
UpgradeImage test_image()
{
    UpgradeImage image;
    image.image = QStringLiteral("image");
    image.read_back = QStringLiteral("read-back");
    image.identity = {Device::Halkora, FakeDeviceLink::carried_revision, false};
    return image;
}

// Turns the int carried by sig_DeviceProblem back into a DFU::DeviceProblem and gives the short
// word used in the trace; for example, busy makes the trace read "Problem:busy". A value outside
// the listed enumerators falls out of the switch and gives an empty word, so the trace would read
// "Problem:".
QString problem_name(int problem)
{
    switch (DFU::DeviceProblem(problem)) {
    case DFU::DeviceProblem::none: return QStringLiteral("none");
    case DFU::DeviceProblem::no_access: return QStringLiteral("access");
    case DFU::DeviceProblem::busy: return QStringLiteral("busy");
    case DFU::DeviceProblem::several_devices: return QStringLiteral("several");
    case DFU::DeviceProblem::unreadable: return QStringLiteral("unreadable");
    }
    return QString();
}

} // namespace

// Runs SM_A's step loop synchronously in the test thread against a FakeDeviceLink. It records
// every signal and every link call into one space-joined trace and compares that trace with each
// data row's expected string.
class TestSmASteps : public QObject {
    Q_OBJECT

    // Every signal of the worker, with the link's calls in between.
    void record(SM_A* worker, FakeDeviceLink* link, QStringList* trace)
    {
        // The connected lambda takes no arguments, so only the signal's name reaches the trace.
        // Signals whose arguments matter are connected one by one below. Names are string
        // literals, so the captured pointer stays valid for every connection.
        auto add = [worker, trace](auto signal, char const* name) {
            QObject::connect(worker, signal, [trace, name]() { *trace << QLatin1String(name); });
        };
        add(&SM_A::sig_A0_entered, "A0");
        add(&SM_A::sig_A1_entered, "A1");
        add(&SM_A::sig_A2_entered, "A2");
        add(&SM_A::sig_A4_entered, "A4");
        add(&SM_A::sig_A5_entered, "A5");
        add(&SM_A::sig_A6_entered, "A6");
        add(&SM_A::sig_A7_entered, "A7");
        add(&SM_A::sig_NoDevConn, "NoDevConn");
        add(&SM_A::sig_scanning, "scanning");
        add(&SM_A::sig_readingInfo, "readingInfo");
        add(&SM_A::sig_FwDownloading, "FwDownloading");
        add(&SM_A::sig_FwDownloaded, "FwDownloaded");
        add(&SM_A::sig_FwWriteFailed, "FwWriteFailed");
        add(&SM_A::sig_FwWriteFailureOver, "FwWriteFailureOver");
        add(&SM_A::sig_FwUploading, "FwUploading");
        add(&SM_A::sig_FwUploadedMatches, "FwUploadedMatches");
        add(&SM_A::sig_FwUploadedDiffers, "FwUploadedDiffers");
        // The error text is dropped, so a change in its wording cannot change any expected trace.
        QObject::connect(worker, &SM_A::sig_DeviceError, [trace](QString) { *trace << QStringLiteral("DeviceError"); });
        QObject::connect(worker, &SM_A::sig_DeviceProblem,
                         [trace](int problem) { *trace << QStringLiteral("Problem:") + problem_name(problem); });
        QObject::connect(worker, &SM_A::sig_DevConn, [trace](DFU::DeviceInfo info, quint64 number) {
            *trace << QStringLiteral("DevConn:%1@%2").arg(number).arg(info.FW_revision);
        });
        QObject::connect(worker, &SM_A::sig_WaitingForWrittenDevice,
                         [trace](QString serial) { *trace << QStringLiteral("Waiting:") + serial; });
        // Records the awaited serial and the other listed devices joined by commas, for example
        // "Instead:A:B". An empty list gives "Instead:A:", which the bench row expects once A is
        // back.
        QObject::connect(worker, &SM_A::sig_OthersWhileWaiting, [trace](QString serial, QStringList others) {
            *trace << QStringLiteral("Instead:%1:%2").arg(serial, others.join(QLatin1Char(',')));
        });
        // Same format as DevConn, under "Back", so a row can tell a returning written device from
        // a fresh announcement.
        QObject::connect(worker, &SM_A::sig_WrittenDeviceBack, [trace](DFU::DeviceInfo info, quint64 number) {
            *trace << QStringLiteral("Back:%1@%2").arg(number).arg(info.FW_revision);
        });
        // A link call arrives as space-separated text. Its spaces become commas so that each call
        // stays a single token of the space-joined trace; for example, a scan answering "A B" is
        // recorded as "scan:A,B".
        link->on_call = [trace](QString const& call) { *trace << QString(call).replace(QLatin1Char(' '), QLatin1Char(',')); };
    }

    // "download", "verify@1" (for connection 1), "stop"; "force" (the user insists on
    // ending the download), "failure?" (whether a failed write still stands).
    static std::function<void()> action(SM_A* worker, QStringList* trace, QString const& what)
    {
        // Splits the action at '@'. "verify@1" gives command "verify" and connection "1".
        // "download" has no '@', so its connection is empty.
        const QString command = what.section(QLatin1Char('@'), 0, 0);
        const QString connection = what.section(QLatin1Char('@'), 1);
        if (command == QLatin1String("stop"))
            return [worker, trace]() {
                // Only a true result is logged. In the rows it is true only when the stop comes
                // while download:A is being answered. The link's cancel call appears before
                // "stop:writing", so do_stop makes that call before it returns.
                if (worker->do_stop())
                    *trace << QStringLiteral("stop:writing");
            };
        if (command == QLatin1String("force"))
            return [worker, trace]() {
                *trace << (worker->force_end_download() ? QStringLiteral("force:ending") : QStringLiteral("force:none"));
            };
        if (command == QLatin1String("failure?"))
            return [worker, trace]() {
                *trace << (worker->write_failure_outstanding() ? QStringLiteral("failure:stands")
                                                               : QStringLiteral("failure:none"));
            };
        // Any word other than the three handled above, "verify" included, becomes UploadVerify.
        // The word "event" never reaches here, because pacing handles it itself.
        const SM_A::Command code = command == QLatin1String("download") ? SM_A::Download : SM_A::UploadVerify;
        // With no connection, set_command gets only the code. Otherwise the number is parsed with
        // toULongLong, which gives 0 for a non-number. The "earlier connection" row shows the
        // worker dropping a command whose number no longer matches.
        if (connection.isEmpty())
            return [worker, code]() { worker->set_command(code); };
        return [worker, code, number = connection.toULongLong()]() { worker->set_command(code, number); };
    }

private slots:
    // Each row scripts successive answers: scans for each scan, reads for each info read,
    // read_backs for each read-back. When the script is used up, on_script_end stops the worker,
    // and end_of_script is the trace that follows.
    void steps_data()
    {
        QTest::addColumn<QStringList>("scans");
        QTest::addColumn<QStringList>("reads");
        // "N=what": while the N-th device call is answered.
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QStringList>("read_backs");
        QTest::addColumn<QString>("expected");

        // Two empty scans give two full passes. The third scan finds the script used up, and the
        // run ends as end_of_script shows.
        QTest::newRow("no device: pass after pass")
            << QStringList{"-", "-"} << QStringList() << QStringList() << QStringList()
            << QStringList{no_device_pass, no_device_pass, "A0 A1 NoDevConn", end_of_script}.join(' ');
        // A scan listing two devices is handled like an empty one. No read follows, and the worker
        // returns to A0.
        QTest::newRow("two devices are none")
            << QStringList{"A B"} << QStringList() << QStringList() << QStringList()
            << "A0 A1 NoDevConn A2 scanning scan:A,B A0 A1 NoDevConn " + end_of_script;
        // Once A has been read and announced, later scans listing A go straight to A4 without
        // another read. That is why one read answers three scans.
        QTest::newRow("a device is read once, then polled")
            << QStringList{"A", "A", "A"} << QStringList{"older"} << QStringList() << QStringList()
            << first_read + " DevConn:1@3.1.0 A4 A2 scanning scan:A A4 A2 scanning scan:A A4 " + end_of_script;
        // A failed read emits Problem:unreadable and DeviceError, enters A7 and scans. The next
        // pass reads A again, and a successful read first clears the problem with Problem:none,
        // then announces the device.
        QTest::newRow("a device that could not be read is told and read again")
            << QStringList{"A", "A"} << QStringList{"fail", "older"} << QStringList() << QStringList()
            << first_read + " Problem:unreadable DeviceError A7 scanning A0 A1 NoDevConn A2 scanning scan:A readingInfo "
                            "NoDevConn read:A Problem:none DevConn:1@3.1.0 A4 " + end_of_script;
        // The problem is cleared right after the empty scan, with no read, because the device it
        // belonged to is gone.
        QTest::newRow("a device that went while it could not be read: the problem goes with it")
            << QStringList{"A", "-"} << QStringList{"fail"} << QStringList() << QStringList()
            << first_read + " Problem:unreadable DeviceError A7 scanning A0 A1 NoDevConn A2 scanning scan:- "
                            "Problem:none A0 A1 NoDevConn " + end_of_script;
        QTest::newRow("a device held by another program is told and read again")
            << QStringList{"A", "A"} << QStringList{"busy", "older"} << QStringList() << QStringList()
            << first_read + " Problem:busy DeviceError A7 scanning A0 A1 NoDevConn A2 scanning scan:A readingInfo "
                            "NoDevConn read:A Problem:none DevConn:1@3.1.0 A4 " + end_of_script;
        // A scan answered "!access" reports Problem:access without any read. It is cleared by
        // Problem:none only after A is listed and read successfully.
        QTest::newRow("no permission is told, and told over once the device can be used")
            << QStringList{"!access", "A"} << QStringList{"older"} << QStringList() << QStringList()
            << "A0 A1 NoDevConn A2 scanning scan:!access Problem:access " + first_read
                   + " Problem:none DevConn:1@3.1.0 A4 " + end_of_script;
        // Counting device calls: scan:A is 1, read:A is 2, scan:A is 3, so "3=download" sets the
        // command while the third scan is answered. The worker then enters A4 and A5 and scans
        // once more before writing. After the write, the empty scan and then a scan listing A lead
        // to a read, which comes back as Back:2, and then the read-back.
        QTest::newRow("download, then the written device is waited for and read back")
            << QStringList{"A", "A", "A", "-", "A"} << QStringList{"older", "current"} << QStringList{"3=download"}
            << QStringList()
            << first_read + " DevConn:1@3.1.0 A4 A2 scanning scan:A A4 A5 scan:A FwDownloading download:A FwDownloaded "
                            "NoDevConn Waiting:A scan:- scan:A read:A Back:2@3.2.0 FwUploading read-back:A "
                            "FwUploadedMatches " + end_of_script;
        // The scene of a bench: the written device stays away, another is plugged in its
        // place and named, never read back; the written one then comes back and is verified.
        QTest::newRow("after the write another device in its place is named, not verified")
            << QStringList{"A", "A", "A", "B", "B", "A"} << QStringList{"older", "current"}
            << QStringList{"3=download"} << QStringList()
            << first_read + " DevConn:1@3.1.0 A4 A2 scanning scan:A A4 A5 scan:A FwDownloading download:A FwDownloaded "
                            "NoDevConn Waiting:A scan:B Instead:A:B scan:B scan:A read:A Instead:A: Back:2@3.2.0 "
                            "FwUploading read-back:A FwUploadedMatches " + end_of_script;
        // Calls 1 to 7 are scan:A, read:A, scan:A, scan:A, download:A, scan:B and scan:B. The stop
        // therefore comes while B stands in A's place. The trace ends at cancel: B is never read,
        // and there is no read-back.
        QTest::newRow("a stop while the written device is away: not verified, nothing done to another")
            << QStringList{"A", "A", "A", "B", "B"} << QStringList{"older"} << QStringList{"3=download", "7=stop"}
            << QStringList()
            << first_read + " DevConn:1@3.1.0 A4 A2 scanning scan:A A4 A5 scan:A FwDownloading download:A FwDownloaded "
                            "NoDevConn Waiting:A scan:B Instead:A:B scan:B cancel";
        // The scan made in A5 lists B instead of A. No download call follows, and the worker
        // starts over at A0 with the command gone.
        QTest::newRow("a device replaced before the write is not written")
            << QStringList{"A", "A", "B"} << QStringList{"older"} << QStringList{"3=download"} << QStringList()
            << first_read + " DevConn:1@3.1.0 A4 A2 scanning scan:A A4 A5 scan:B A0 A1 NoDevConn " + end_of_script;
        // The fourth call is A5's scan. Stopping there ends the run before any download call.
        QTest::newRow("a stop at the scan before the write writes nothing")
            << QStringList{"A", "A", "A"} << QStringList{"older"} << QStringList{"3=download", "4=stop"}
            << QStringList() << first_read + " DevConn:1@3.1.0 A4 A2 scanning scan:A A4 A5 scan:A cancel";
        // The fifth call is download:A itself. The stop cancels and returns true, and FwDownloaded
        // still follows before run_steps returns.
        QTest::newRow("a stop during the write lets it finish, then ends")
            << QStringList{"A", "A", "A"} << QStringList{"older"} << QStringList{"3=download", "5=stop"}
            << QStringList()
            << first_read + " DevConn:1@3.1.0 A4 A2 scanning scan:A A4 A5 scan:A FwDownloading download:A cancel "
                            "stop:writing FwDownloaded";
        // A verify command leads from A4 to A6 with no further scan. After a matching read-back
        // the worker goes back to polling A.
        QTest::newRow("verification that matches")
            << QStringList{"A", "A", "A"} << QStringList{"current"} << QStringList{"3=verify"}
            << QStringList{"matches"}
            << first_read + " DevConn:1@3.2.0 A4 A2 scanning scan:A A4 A6 FwUploading read-back:A FwUploadedMatches "
                            "A2 scanning scan:A A4 " + end_of_script;
        // A read-back scripted "read_failed" is reported with FwUploadedDiffers, the same signal
        // as a mismatch.
        QTest::newRow("a read-back that fails is told as differing")
            << QStringList{"A", "A"} << QStringList{"current"} << QStringList{"3=verify"}
            << QStringList{"read_failed"}
            << first_read + " DevConn:1@3.2.0 A4 A2 scanning scan:A A4 A6 FwUploading read-back:A FwUploadedDiffers "
                 + end_of_script;
        // Calls 1 to 6 are scan:A, read:A, scan:-, scan:A, read:A and scan:A. By the sixth call A
        // is connection 2, so "verify@1" is dropped. The worker reads A again and announces it as
        // connection 3 instead of verifying.
        QTest::newRow("a command for an earlier connection is dropped and the device announced again")
            << QStringList{"A", "-", "A", "A", "A"} << QStringList{"older", "older", "older"}
            << QStringList{"6=verify@1"} << QStringList()
            << first_read + " DevConn:1@3.1.0 A4 A2 scanning scan:- A0 A1 NoDevConn A2 scanning scan:A readingInfo "
                            "NoDevConn read:A DevConn:2@3.1.0 A4 A2 scanning scan:A A4 A0 A1 "
                            "NoDevConn A2 scanning scan:A readingInfo NoDevConn read:A DevConn:3@3.1.0 A4 "
                 + end_of_script;
        // The fourth call is the empty scan. A verify set while A is gone ends with it, and when A
        // returns it is read afresh as connection 2 with no A6.
        QTest::newRow("the command of a device that went is dropped with it")
            << QStringList{"A", "A", "-", "A"} << QStringList{"older", "older"} << QStringList{"4=verify"}
            << QStringList()
            << first_read + " DevConn:1@3.1.0 A4 A2 scanning scan:A A4 A2 scanning scan:- A0 A1 "
                            "NoDevConn A2 scanning scan:A readingInfo NoDevConn read:A DevConn:2@3.1.0 A4 "
                 + end_of_script;
        // The fourth call is the scan listing B. B is read and announced as connection 2, and the
        // verify meant for A produces no read-back.
        QTest::newRow("a device that takes another's place is read afresh; the command ends with the first")
            << QStringList{"A", "A", "B"} << QStringList{"older", "current"} << QStringList{"4=verify"}
            << QStringList()
            << first_read + " DevConn:1@3.1.0 A4 A2 scanning scan:A A4 A2 scanning scan:B readingInfo "
                            "NoDevConn read:B DevConn:2@3.2.0 A4 " + end_of_script;
        // The fourth call is read-back:A. A read-back scripted "cancelled" emits neither
        // FwUploadedMatches nor FwUploadedDiffers, and the run ends at cancel.
        QTest::newRow("a read-back ended by a stop is no difference, and ends the worker")
            << QStringList{"A", "A"} << QStringList{"current"} << QStringList{"3=verify", "4=stop"}
            << QStringList{"cancelled"}
            << first_read + " DevConn:1@3.2.0 A4 A2 scanning scan:A A4 A6 FwUploading read-back:A cancel";
        // The stop comes during the failing read. The read's outcome is still reported, through A7
        // and scanning, before the worker ends.
        QTest::newRow("a stop ends A7") << QStringList{"A", "A"} << QStringList{"fail"} << QStringList{"2=stop"}
                                        << QStringList()
                                        << first_read + " cancel Problem:unreadable DeviceError A7 scanning";
        // The stop comes during a successful read. DevConn and A4 are still emitted, but no
        // further scan follows.
        QTest::newRow("a stop ends A4 before its pause") << QStringList{"A"} << QStringList{"older"}
                                                         << QStringList{"2=stop"} << QStringList()
                                                         << first_read + " cancel DevConn:1@3.1.0 A4";
    }

    // What each pause waits for while hotplug events are relied on: a retry (a failed
    // listing, a device that is there but could not be used, the look after a write) keeps
    // the fixed pause, here none; only "nothing changed" waits for a plug, which an event
    // ends. The safety net lasts an hour: a pause that waited for a plug where a retry was
    // due would hold the steps up until the watchdog stops the worker.
    void pacing_data()
    {
        QTest::addColumn<QStringList>("scans");
        QTest::addColumn<QStringList>("reads");
        QTest::addColumn<QStringList>("downloads");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("expected");

        // Each "!fail" listing leads straight back to A0 and another scan. If such a retry waited
        // for a plug, the second scan would never come and the watchdog would fail the row.
        QTest::newRow("a failed listing is tried again")
            << QStringList{"!fail", "!fail"} << QStringList() << QStringList() << QStringList()
            << "A0 A1 NoDevConn A2 scanning scan:!fail A0 A1 NoDevConn A2 scanning scan:!fail A0 A1 NoDevConn "
                   + end_of_script;
        // Calls 1 to 4 are scan, the busy read, scan and read. Reaching the fourth call shows that
        // the busy device was read again without waiting for a plug.
        QTest::newRow("a device another program holds is read again")
            << QStringList{"A", "A"} << QStringList{"busy", "older"} << QStringList() << QStringList{"4=stop"}
            << first_read + " Problem:busy DeviceError A7 scanning A0 A1 NoDevConn A2 scanning scan:A readingInfo "
                            "NoDevConn read:A cancel Problem:none DevConn:1@3.1.0 A4";
        QTest::newRow("a device that could not be read is read again")
            << QStringList{"A", "A"} << QStringList{"fail", "older"} << QStringList() << QStringList{"4=stop"}
            << first_read + " Problem:unreadable DeviceError A7 scanning A0 A1 NoDevConn A2 scanning scan:A "
                            "readingInfo NoDevConn read:A cancel Problem:none DevConn:1@3.1.0 A4";
        // "download@1" is set during the second call, the read of connection 1, so A4 goes
        // straight to A5. After FwWriteFailed the worker scans again without any event, and the
        // stop comes at that fifth call. The pass under way still finishes its read and
        // announcement.
        QTest::newRow("the device is looked for again after a failed write")
            << QStringList{"A", "A", "A"} << QStringList{"older"} << QStringList{"74"}
            << QStringList{"2=download@1", "5=stop"}
            << first_read + " DevConn:1@3.1.0 A4 A5 scan:A FwDownloading download:A "
                            "FwWriteFailed FwDownloaded A0 A1 NoDevConn A2 scanning scan:A cancel readingInfo "
                            "NoDevConn read:A DevConn:2@3.1.0 A4";
        // The event is sent while the first empty scan is answered, before the pause begins. The
        // row expects a second pass, so an event that arrives during the scan must still end the
        // wait that follows.
        QTest::newRow("nothing changed: an event ends the wait for a plug")
            << QStringList{"-", "-"} << QStringList() << QStringList() << QStringList{"1=event", "2=stop"}
            << no_device_pass + " A0 A1 NoDevConn A2 scanning scan:- cancel A0 A1";
    }

    // Fixed pauses are zero, the safety net lasts an hour, and hotplug events are used. Any pause
    // that waits for a plug where a retry is due therefore stalls run_steps until the watchdog
    // ends it.
    void pacing()
    {
        QFETCH(QStringList, scans);
        QFETCH(QStringList, reads);
        QFETCH(QStringList, downloads);
        QFETCH(QStringList, actions);
        QFETCH(QString, expected);

        // The worker takes ownership of the link. The raw pointer is kept to script it, and it
        // stays valid while the worker lives.
        auto owned = std::make_unique<FakeDeviceLink>();
        FakeDeviceLink* link = owned.get();
        SM_A worker(std::move(owned), test_image(), nullptr);
        worker.rescan_delay_ms = 0;
        worker.poll_interval_ms = 0;
        // 3600 * 1000 ms is one hour, far beyond watchdog_s = 60 s. A wrongly chosen plug wait is
        // therefore caught by the watchdog, not ended by the net.
        worker.set_safety_net_pause_ms(3600 * 1000);
        worker.use_hotplug_events();
        QStringList trace;
        record(&worker, link, &trace);
        link->scans = scans;
        link->reads = reads;
        link->downloads = downloads;
        // An entry "N=what" is stored under call number N. "event" is known only to pacing and
        // calls hotplug_event; every other word goes through action().
        for (QString const& entry : actions) {
            const QString what = entry.section(QLatin1Char('='), 1);
            link->actions.insert(entry.section(QLatin1Char('='), 0, 0).toInt(),
                                 what == QLatin1String("event") ? std::function<void()>([&worker]() {
                                     worker.hotplug_event();
                                 })
                                                                : action(&worker, &trace, what));
        }
        // When the script is used up the link calls this, which stops the worker. Rows without a
        // stop action rely on it for run_steps to return.
        link->on_script_end = [&worker]() { worker.do_stop(); };

        // Stops the worker if it has not ended long after it should have: a wait for a plug
        // that nothing ends.
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        bool watchdog_stopped = false;
        // The wait uses a predicate, so a spurious wakeup or a notification sent before the wait
        // began cannot trip it. The worker is stopped only if done is still false after watchdog_s
        // seconds.
        std::thread watchdog([&]() {
            std::unique_lock<std::mutex> lock(mutex);
            if (!ended.wait_for(lock, std::chrono::seconds(watchdog_s), [&]() { return done; })) {
                watchdog_stopped = true;
                worker.do_stop();
            }
        });
        // Runs the whole step loop in this thread and returns only once the worker is stopped.
        worker.run_steps();
        {
            // done is set under the lock so that the watchdog's predicate reads it consistently;
            // the notification follows once the lock is released.
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        ended.notify_all();
        // Joined before mutex, ended, done and worker, which the thread references, go out of
        // scope.
        watchdog.join();

        // Checked before the trace, so a stalled row fails with this cause rather than with a
        // truncated trace.
        QVERIFY2(!watchdog_stopped, "the worker waited for a plug where it should have tried again");
        QCOMPARE(trace.join(QLatin1Char(' ')), expected);
    }

    void steps()
    {
        QFETCH(QStringList, scans);
        QFETCH(QStringList, reads);
        QFETCH(QStringList, actions);
        QFETCH(QStringList, read_backs);
        QFETCH(QString, expected);

        auto owned = std::make_unique<FakeDeviceLink>();
        FakeDeviceLink* link = owned.get();
        SM_A worker(std::move(owned), test_image(), nullptr);
        worker.rescan_delay_ms = 0;
        worker.poll_interval_ms = 0;
        QStringList trace;
        record(&worker, link, &trace);
        link->scans = scans;
        link->reads = reads;
        link->read_backs = read_backs;
        for (QString const& entry : actions)
            link->actions.insert(entry.section(QLatin1Char('='), 0, 0).toInt(),
                                 action(&worker, &trace, entry.section(QLatin1Char('='), 1)));
        link->on_script_end = [&worker]() { worker.do_stop(); };

        worker.run_steps();
        QCOMPARE(trace.join(QLatin1Char(' ')), expected);
        // Checked after every row: by the time the steps end, no download is still running and the
        // command has been cleared.
        QVERIFY(!worker.download_running());
        QCOMPARE(worker.get_command(), SM_A::None);
    }

    // The written device waited for no longer than the limit (here none): told as not back,
    // and the worker serves the next device again; nothing is read back for the write.
    void written_device_not_back_within_the_limit()
    {
        auto owned = std::make_unique<FakeDeviceLink>();
        FakeDeviceLink* link = owned.get();
        SM_A worker(std::move(owned), test_image(), nullptr);
        worker.rescan_delay_ms = 0;
        worker.poll_interval_ms = 0;
        // With a zero limit, the first scan that does not list A ends the wait. The trace shows
        // Instead:A:B, then NotBack:A, and B is read as connection 2.
        worker.return_wait_limit_ms = 0;
        QStringList trace;
        record(&worker, link, &trace);
        QObject::connect(&worker, &SM_A::sig_WrittenDeviceNotBack,
                         [&trace](QString serial) { trace << QStringLiteral("NotBack:") + serial; });
        link->scans = QStringList{"A", "A", "A", "B", "B"};
        link->reads = QStringList{"older", "current"};
        link->actions.insert(3, action(&worker, &trace, QStringLiteral("download")));
        link->on_script_end = [&worker]() { worker.do_stop(); };
        worker.run_steps();
        QCOMPARE(trace.join(QLatin1Char(' ')),
                 first_read + " DevConn:1@3.1.0 A4 A2 scanning scan:A A4 A5 scan:A FwDownloading download:A FwDownloaded "
                              "NoDevConn Waiting:A scan:B Instead:A:B NotBack:A A0 A1 NoDevConn A2 scanning scan:B "
                              "readingInfo NoDevConn read:B DevConn:2@3.2.0 A4 " + end_of_script);
        // Confirms that the write was never read back from the device that took A's place.
        QVERIFY(!link->calls.contains(QStringLiteral("read-back:B")));
    }

    // How a write ended: told (FwWriteFailed before FwDownloaded) when the whole image did
    // not reach the device, and standing until that device goes, another takes its place
    // or another write begins; a download ends early only by its guard.
    void write_outcomes_data()
    {
        QTest::addColumn<QStringList>("scans");
        QTest::addColumn<QStringList>("downloads");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("stands_at_end");

        // The trace every row here shares, up to and including the first download call, which is
        // the fifth device call.
        const QString written =
            first_read + " DevConn:1@3.1.0 A4 A2 scanning scan:A A4 A5 scan:A FwDownloading download:A";
        // Calls 6 to 8 are scan:A, read:A and scan:A, so both checks happen while A is still
        // listed. The empty scan that follows emits FwWriteFailureOver.
        QTest::newRow("a failed write stands while the device is listed, and is over once it goes")
            << QStringList{"A", "A", "A", "A", "A", "-"} << QStringList{"74"}
            << QStringList{"3=download", "7=failure?", "8=failure?"}
            << written + " FwWriteFailed FwDownloaded A0 A1 NoDevConn A2 scanning scan:A readingInfo NoDevConn read:A "
                         "failure:stands DevConn:2@3.1.0 A4 A2 scanning scan:A failure:stands A4 A2 scanning scan:- "
                         "FwWriteFailureOver A0 A1 NoDevConn " + end_of_script
            << false;
        // The eighth call is the failed listing, and the failure still stands after it. It ends
        // only at the next scan that answers empty.
        QTest::newRow("a failed listing shows nothing gone: the failure stands")
            << QStringList{"A", "A", "A", "A", "!fail", "-"} << QStringList{"74"}
            << QStringList{"3=download", "8=failure?"}
            << written + " FwWriteFailed FwDownloaded A0 A1 NoDevConn A2 scanning scan:A readingInfo NoDevConn read:A "
                         "DevConn:2@3.1.0 A4 A2 scanning scan:!fail failure:stands A0 A1 NoDevConn A2 scanning scan:- "
                         "FwWriteFailureOver A0 A1 NoDevConn " + end_of_script
            << false;
        // A scan listing B right after the failed write emits FwWriteFailureOver before B is read.
        QTest::newRow("another device in its place ends it")
            << QStringList{"A", "A", "A", "B"} << QStringList{"74"} << QStringList{"3=download"}
            << written + " FwWriteFailed FwDownloaded A0 A1 NoDevConn A2 scanning scan:B FwWriteFailureOver "
                         "readingInfo NoDevConn read:B DevConn:2@3.1.0 A4 " + end_of_script
            << false;
        // The check during the fifth call, the download, finds no failure. No FwWriteFailed
        // follows, and the worker waits for A to come back.
        QTest::newRow("written, though the leave request went unanswered")
            << QStringList{"A", "A", "A"} << QStringList{"74+"} << QStringList{"3=download", "5=failure?"}
            << written + " failure:none FwDownloaded NoDevConn Waiting:A scan:end cancel" << false;
        // The link records download-ended:A and FwWriteFailed follows. No later scan shows the
        // device gone, so the failure still stands when the run ends.
        QTest::newRow("a silent download is ended by its guard: a failed write")
            << QStringList{"A", "A", "A"} << QStringList{"silent"} << QStringList{"3=download"}
            << written + " download-ended:A FwWriteFailed FwDownloaded A0 A1 NoDevConn A2 scanning scan:end cancel A0 A1"
            << true;
        // During the second call, a read, there is nothing to end and force_end_download returns
        // false. During the fifth call, the download, it returns true, and the link records
        // download-ended:A.
        QTest::newRow("a forced end ends only a running download")
            << QStringList{"A", "A", "A"} << QStringList{"0"} << QStringList{"2=force", "3=download", "5=force"}
            << first_read + " force:none DevConn:1@3.1.0 A4 A2 scanning scan:A A4 A5 scan:A FwDownloading download:A "
                            "force:ending download-ended:A FwWriteFailed FwDownloaded A0 A1 NoDevConn A2 scanning "
                            "scan:end cancel A0 A1"
            << true;
        // The stop is held for the running write. When that write fails, the failure is still
        // outstanding after run_steps returns.
        QTest::newRow("a stop waits for a write that then fails: the failure stands at the end")
            << QStringList{"A", "A", "A"} << QStringList{"74"} << QStringList{"3=download", "5=stop"}
            << written + " cancel stop:writing FwWriteFailed FwDownloaded A0 A1" << true;
        // Calls 6 to 10 are scan:A, read:A, scan:A, scan:A and download:A. The check during the
        // second download finds no failure, so starting a new write clears the earlier one.
        QTest::newRow("the next write starts afresh")
            << QStringList{"A", "A", "A", "A", "A", "A", "A"} << QStringList{"74", "0"}
            << QStringList{"3=download", "8=download", "10=failure?"}
            << written + " FwWriteFailed FwDownloaded A0 A1 NoDevConn A2 scanning scan:A readingInfo NoDevConn read:A "
                         "DevConn:2@3.1.0 A4 A2 scanning scan:A A4 A5 scan:A FwDownloading download:A failure:none "
                         "FwDownloaded NoDevConn Waiting:A scan:A read:A Back:3@3.1.0 FwUploading read-back:A "
                         "FwUploadedMatches " + end_of_script
            << false;
    }

    // Every row gets three "older" reads. After each run it checks whether the failure stands,
    // that no download is running, and that forcing an end finds nothing to end.
    void write_outcomes()
    {
        QFETCH(QStringList, scans);
        QFETCH(QStringList, downloads);
        QFETCH(QStringList, actions);
        QFETCH(QString, expected);
        QFETCH(bool, stands_at_end);

        auto owned = std::make_unique<FakeDeviceLink>();
        FakeDeviceLink* link = owned.get();
        SM_A worker(std::move(owned), test_image(), nullptr);
        worker.rescan_delay_ms = 0;
        worker.poll_interval_ms = 0;
        QStringList trace;
        record(&worker, link, &trace);
        link->scans = scans;
        link->reads = QStringList{"older", "older", "older"};
        link->downloads = downloads;
        for (QString const& entry : actions)
            link->actions.insert(entry.section(QLatin1Char('='), 0, 0).toInt(),
                                 action(&worker, &trace, entry.section(QLatin1Char('='), 1)));
        link->on_script_end = [&worker]() { worker.do_stop(); };

        worker.run_steps();
        QCOMPARE(trace.join(QLatin1Char(' ')), expected);
        QCOMPARE(worker.write_failure_outstanding(), stands_at_end);
        QVERIFY(!worker.download_running());
        QVERIFY(!worker.force_end_download());
    }
};

// Generates main with a QCoreApplication and runs each private slot. Every *_data slot feeds the
// rows of the test slot with the same name.
QTEST_GUILESS_MAIN(TestSmASteps)
#include "test_sm_a_steps.moc"
