// The device worker against the simulated dfu-util: its signal sequences, its commands and its stop.
#include "device/fw_info.h"
#include "dfu/dfu_util_link.h"
#include "log_capture.h"
#include "simulator/simulator.h"
#include "sm/sm_a.h"
#include "sm/sm_b.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Short pauses keep the sequences quick; the stop cases use long ones, so that a pause
// that a stop cannot cut short shows as a worker that does not end.
constexpr int short_pause_ms = 20;
constexpr int long_pause_ms = 60000;
// Bounds on hanging, not speed figures: a stopped worker ends well within these.
constexpr int stop_bound_ms = 5000;
constexpr int download_stop_bound_ms = 30000;
constexpr int sequence_timeout_ms = 20000;
// A download that prints nothing for this long is ended in these tests.
constexpr int silence_limit_ms = 1500;

// Every worker signal by name, in the order the worker thread emitted them.
class Recorder {
public:
    explicit Recorder(SM_A* worker)
    {
        auto add = [this, worker](auto signal, char const* name) {
            QObject::connect(worker, signal, [this, name]() { append(QLatin1String(name)); });
        };
        add(&SM_A::sig_NoDevConn, "NoDevConn");
        add(&SM_A::sig_scanning, "scanning");
        add(&SM_A::sig_readingInfo, "readingInfo");
        add(&SM_A::sig_FwDownloading, "FwDownloading");
        add(&SM_A::sig_FwDownloaded, "FwDownloaded");
        add(&SM_A::sig_FwWriteFailed, "FwWriteFailed");
        add(&SM_A::sig_FwWriteFailureOver, "FwWriteFailureOver");
        add(&SM_A::sig_FwUploading, "FwUploading");
        add(&SM_A::sig_FwUploadedDiffers, "FwUploadedDiffers");
        add(&SM_A::sig_FwUploadedMatches, "FwUploadedMatches");
        add(&SM_A::sig_A0_entered, "A0");
        add(&SM_A::sig_A1_entered, "A1");
        add(&SM_A::sig_A2_entered, "A2");
        add(&SM_A::sig_A4_entered, "A4");
        add(&SM_A::sig_A5_entered, "A5");
        add(&SM_A::sig_A6_entered, "A6");
        add(&SM_A::sig_A7_entered, "A7");
        QObject::connect(worker, &SM_A::sig_DeviceError, [this](QString) { append(QStringLiteral("DeviceError")); });
        QObject::connect(worker, &SM_A::sig_WaitingForWrittenDevice,
                         [this](QString) { append(QStringLiteral("WaitingForWrittenDevice")); });
        QObject::connect(worker, &SM_A::sig_WrittenDeviceBack, [this](DFU::DeviceInfo info, quint64 number) {
            QMutexLocker lock(&mutex_);
            names_ << QStringLiteral("WrittenDeviceBack");
            infos_ << info;
            numbers_ << number;
        });
        QObject::connect(worker, &SM_A::sig_DevConn, [this](DFU::DeviceInfo info, quint64 number) {
            QMutexLocker lock(&mutex_);
            names_ << QStringLiteral("DevConn");
            infos_ << info;
            numbers_ << number;
        });
    }

    QStringList names() const
    {
        QMutexLocker lock(&mutex_);
        return names_;
    }
    int count(QString const& name) const { return names().count(name); }
    QList<DFU::DeviceInfo> infos() const
    {
        QMutexLocker lock(&mutex_);
        return infos_;
    }
    QList<quint64> numbers() const
    {
        QMutexLocker lock(&mutex_);
        return numbers_;
    }

private:
    void append(QString const& name)
    {
        QMutexLocker lock(&mutex_);
        names_ << name;
    }

    mutable QMutex mutex_;
    QStringList names_;
    QList<DFU::DeviceInfo> infos_;
    QList<quint64> numbers_;
};

QStringList repeated(QStringList const& pass, int times)
{
    QStringList all;
    for (int i = 0; i < times; ++i)
        all << pass;
    return all;
}

// The names that follow the first occurrence of `from`, `count` of them.
QStringList after(QStringList const& names, QString const& from, int count)
{
    const int start = names.indexOf(from);
    return start < 0 ? QStringList() : names.mid(start + 1, count);
}

QString carried_revision()
{
    return Device::make_FW_Info(simulator::dfu_util_path(QStringLiteral("firmware.bin"))).revision;
}

Device::Type carried_type()
{
    return Device::make_FW_Info(simulator::dfu_util_path(QStringLiteral("firmware.bin"))).product.type;
}

// A stand-in for dfu-util that marks that it runs, then hangs until it is killed.
QString write_hanging_program(QTemporaryDir const& dir)
{
    const QString path = dir.filePath(QStringLiteral("hang.sh"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write("#!/bin/sh\n: > \"$1\"\nexec sleep 120\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

class TestSmA : public QObject {
    Q_OBJECT

    QTemporaryDir state_dir_;
    QTemporaryDir work_dir_;
    std::unique_ptr<SM_A> worker_;
    std::unique_ptr<Recorder> recorder_;
    // The worker's own link to the simulated dfu-util: its table may be changed before
    // the worker starts, and a stop cancels its reads only.
    DFU::DfuUtilLink* link_ = nullptr;

    void use_configuration(char const* name)
    {
        QCOMPARE(simulator::sim_setup_prepared_config(QLatin1String(name)), 0);
    }

    // A configuration with modifiers, in one step.
    static int configure(QStringList const& configuration)
    {
        return simulator::make_link(simulator::fast_progress, QString())
            ->run_command(DFU::setup_prepared_config, configuration)
            .exit_code;
    }

    // A worker and its recorder, not yet started, with the simulator in `configuration`.
    void make_worker(char const* configuration, int pause_ms = short_pause_ms)
    {
        use_configuration(configuration);
        make_worker(pause_ms, pause_ms, false);
    }

    void make_worker(int pause_ms) { make_worker(pause_ms, pause_ms, false); }

    void make_worker(int rescan_ms, int poll_ms, bool hotplug)
    {
        auto link = simulator::make_link(simulator::fast_progress, work_dir_.path());
        link_ = link.get();
        UpgradeImage image;
        image.image = simulator::dfu_util_path(QStringLiteral("firmware.bin"));
        image.read_back = work_dir_.filePath(QStringLiteral("uploaded_FW.bin"));
        image.identity = {carried_type(), carried_revision(), false};
        worker_.reset(new SM_A(std::move(link), image, nullptr));
        worker_->rescan_delay_ms = rescan_ms;
        worker_->poll_interval_ms = poll_ms;
        // While events are relied on, a wait for a plug that only an event ends within a
        // test's time.
        worker_->set_safety_net_pause_ms(long_pause_ms);
        if (hotplug)
            worker_->use_hotplug_events();
        recorder_.reset(new Recorder(worker_.get()));
    }

    void start_worker(char const* configuration, int pause_ms = short_pause_ms)
    {
        make_worker(configuration, pause_ms);
        worker_->start();
    }

    void start_worker(char const* configuration, int rescan_ms, int poll_ms, bool hotplug)
    {
        use_configuration(configuration);
        make_worker(rescan_ms, poll_ms, hotplug);
        worker_->start();
    }

    // The lines of the simulator's log (one per listing, read and write) from line `from` on.
    QStringList simulator_log(int from = 0) const
    {
        QFile file(state_dir_.filePath(QStringLiteral("log")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(from);
    }

    bool reaches(QString const& name, int times = 1, int timeout_ms = sequence_timeout_ms)
    {
        QElapsedTimer waited;
        waited.start();
        while (recorder_->count(name) < times) {
            if (waited.elapsed() > timeout_ms)
                return false;
            QTest::qWait(5);
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(state_dir_.isValid());
        QVERIFY(work_dir_.isValid());
        qputenv("VANTREL_SIMULATOR_STATE_DIR", QFile::encodeName(state_dir_.path()));
        QVERIFY(!carried_revision().isEmpty());
    }

    void cleanup()
    {
        // The destructor stops the worker without ending dfu-util runs for good.
        worker_.reset();
        recorder_.reset();
    }

    void sequences_data()
    {
        QTest::addColumn<QString>("configuration");
        QTest::addColumn<QString>("until");
        QTest::addColumn<int>("times");
        QTest::addColumn<QStringList>("expected");

        const QStringList no_device_pass{"A0", "A1", "NoDevConn", "A2", "scanning"};
        QTest::newRow("no device") << "no-device" << "A0" << 4 << repeated(no_device_pass, 3);
        QTest::newRow("two devices are none") << "two-devices" << "A0" << 4 << repeated(no_device_pass, 3);
        QTest::newRow("known device read once")
            << "older-revision" << "A4" << 4
            << (no_device_pass + QStringList{"readingInfo", "NoDevConn", "DevConn"}
                + repeated({"A4", "A2", "scanning"}, 3) + QStringList{"A4"});
        QTest::newRow("failing read waits in A7")
            << "otp-read-fails" << "A7" << 1
            << (no_device_pass + QStringList{"readingInfo", "NoDevConn", "DeviceError", "A7", "scanning"});
    }

    void sequences()
    {
        QFETCH(QString, configuration);
        QFETCH(QString, until);
        QFETCH(int, times);
        QFETCH(QStringList, expected);
        start_worker(qPrintable(configuration));
        QVERIFY(reaches(until, times));
        QCOMPARE(recorder_->names().mid(0, expected.size()), expected);
    }

    void device_record_is_sent_with_devconn()
    {
        start_worker("older-revision");
        QVERIFY(reaches(QStringLiteral("DevConn")));
        const DFU::DeviceInfo info = recorder_->infos().first();
        QVERIFY(info.valid);
        QCOMPARE(info.type, carried_type());
        QVERIFY(!info.FW_revision.isEmpty());
        QVERIFY(info.FW_revision != carried_revision());
    }

    // A device whose OTP area cannot be read is told as unreadable and read again at the
    // fixed pauses, also while hotplug events are relied on (no event says when to try
    // again); once a read succeeds the problem is over.
    void unreadable_device_is_read_again_data()
    {
        QTest::addColumn<bool>("hotplug");
        QTest::newRow("fixed pauses") << false;
        QTest::newRow("hotplug events relied on") << true;
    }

    void unreadable_device_is_read_again()
    {
        QFETCH(bool, hotplug);
        use_configuration("otp-read-fails");
        make_worker(short_pause_ms, short_pause_ms, hotplug);
        QList<int> problems;
        QMutex mutex;
        QObject::connect(worker_.get(), &SM_A::sig_DeviceProblem, [&](int problem) {
            QMutexLocker lock(&mutex);
            problems << problem;
        });
        worker_->start();
        QVERIFY(reaches(QStringLiteral("DeviceError"), 3));
        {
            QMutexLocker lock(&mutex);
            QCOMPARE(problems, QList<int>({int(DFU::DeviceProblem::unreadable)}));
        }
        QCOMPARE(after(recorder_->names(), QStringLiteral("DeviceError"), 2), (QStringList{"A7", "scanning"}));

        // The same device, now answering.
        use_configuration("older-revision");
        QVERIFY(reaches(QStringLiteral("DevConn")));
        QMutexLocker lock(&mutex);
        QCOMPARE(problems, QList<int>({int(DFU::DeviceProblem::unreadable), int(DFU::DeviceProblem::none)}));
        QCOMPARE(recorder_->names().mid(recorder_->names().indexOf(QStringLiteral("DevConn")) - 2, 3),
                 (QStringList{"readingInfo", "NoDevConn", "DevConn"}));
    }

    // A device that another program holds is listed again at the fixed pause while
    // hotplug events are relied on: closing that program sends no event.
    void busy_device_is_listed_again_at_the_fixed_pause()
    {
        QCOMPARE(configure({QStringLiteral("older-revision"), QStringLiteral("open=busy")}), 0);
        make_worker(short_pause_ms, short_pause_ms, true);
        worker_->start();
        QVERIFY(reaches(QStringLiteral("scanning"), 4));
    }

    // A device that cannot be opened is reported, and reported over once it can be read;
    // the download and the read-back report their progress as one rising run each.
    void problems_and_progress_are_reported()
    {
        QCOMPARE(configure({QStringLiteral("older-revision"), QStringLiteral("open=denied")}), 0);
        make_worker(short_pause_ms);
        QList<int> problems;
        QList<int> percents;
        QMutex mutex;
        QObject::connect(worker_.get(), &SM_A::sig_DeviceProblem, [&](int problem) {
            QMutexLocker lock(&mutex);
            problems << problem;
        });
        QObject::connect(worker_.get(), &SM_A::sig_progress, [&](int percent) {
            QMutexLocker lock(&mutex);
            percents << percent;
        });
        worker_->start();
        QVERIFY(reaches(QStringLiteral("A0"), 4));
        {
            QMutexLocker lock(&mutex);
            QCOMPARE(problems, QList<int>({int(DFU::DeviceProblem::no_access)}));
        }
        use_configuration("older-revision");
        QVERIFY(reaches(QStringLiteral("DevConn")));
        {
            QMutexLocker lock(&mutex);
            QCOMPARE(problems, QList<int>({int(DFU::DeviceProblem::no_access), int(DFU::DeviceProblem::none)}));
            QVERIFY(percents.isEmpty());
        }

        worker_->set_command(SM_A::Download);
        QVERIFY(reaches(QStringLiteral("FwDownloaded")));
        QList<int> download;
        {
            QMutexLocker lock(&mutex);
            download = percents;
            percents.clear();
        }
        QVERIFY(download.size() > 2);
        QCOMPARE(download.first(), 0);
        QCOMPARE(download.last(), 100);
        QVERIFY(std::is_sorted(download.begin(), download.end()));

        // The written device is read back without a command, once it is back.
        QVERIFY(reaches(QStringLiteral("FwUploadedMatches")));
        QMutexLocker lock(&mutex);
        QCOMPARE(percents.last(), 100);
        QVERIFY(std::is_sorted(percents.begin(), percents.end()));
    }

    void download_then_the_written_device_read_back()
    {
        start_worker("older-revision");
        QVERIFY(reaches(QStringLiteral("DevConn")));
        worker_->set_command(SM_A::Download);
        QVERIFY(reaches(QStringLiteral("FwUploadedMatches")));

        QCOMPARE(after(recorder_->names(), QStringLiteral("A5"), 4),
                 (QStringList{"FwDownloading", "FwDownloaded", "NoDevConn", "WaitingForWrittenDevice"}));
        QCOMPARE(after(recorder_->names(), QStringLiteral("WrittenDeviceBack"), 2),
                 (QStringList{"FwUploading", "FwUploadedMatches"}));
        QCOMPARE(recorder_->infos().last().FW_revision, carried_revision());
        QCOMPARE(worker_->get_command(), SM_A::None);
    }

    // A write that did not put the whole image on the device is reported before the
    // download's end, and followed until its device goes or another takes its place.
    // A device that resets before it answers the leave request was written all the same.
    void write_failure_is_reported_until_the_device_goes_data()
    {
        QTest::addColumn<QString>("configuration");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QStringList>("then"); // the simulated devices after the download
        QTest::newRow("written") << "older-revision" << false << QStringList();
        QTest::newRow("device reset before its last status") << "leave-error" << false << QStringList();
        QTest::newRow("write error, device unplugged") << "write-error" << true << QStringList{"no-device"};
        QTest::newRow("write error, another device in its place")
            << "write-error" << true << QStringList{"other-product", "serial=2059386B4E31"};
    }

    void write_failure_is_reported_until_the_device_goes()
    {
        QFETCH(QString, configuration);
        QFETCH(bool, fails);
        QFETCH(QStringList, then);
        start_worker(qPrintable(configuration));
        QVERIFY(reaches(QStringLiteral("DevConn")));
        worker_->set_command(SM_A::Download);
        QVERIFY(reaches(QStringLiteral("FwDownloaded")));
        QCOMPARE(after(recorder_->names(), QStringLiteral("FwDownloading"), fails ? 2 : 1),
                 fails ? QStringList({"FwWriteFailed", "FwDownloaded"}) : QStringList({"FwDownloaded"}));
        QCOMPARE(worker_->write_failure_outstanding(), fails);
        if (!fails) {
            // Written: the written device is waited for and read back.
            QVERIFY(reaches(QStringLiteral("FwUploadedMatches")));
            QCOMPARE(recorder_->count(QStringLiteral("FwWriteFailed")), 0);
            return;
        }
        // Still there after the failure: read again, and the failure stands.
        QVERIFY(reaches(QStringLiteral("DevConn"), 2));
        QCOMPARE(recorder_->count(QStringLiteral("FwWriteFailureOver")), 0);
        QVERIFY(worker_->write_failure_outstanding());
        QCOMPARE(configure(then), 0);
        QVERIFY(reaches(QStringLiteral("FwWriteFailureOver")));
        QCOMPARE(recorder_->count(QStringLiteral("FwWriteFailed")), 1);
        QVERIFY(!worker_->write_failure_outstanding());
    }

    // A listing that fails lists no device but says nothing about the devices: the
    // failure of the write stands until a listing shows the device gone.
    void failed_listings_leave_a_write_failure_standing()
    {
        start_worker("write-error");
        QVERIFY(reaches(QStringLiteral("DevConn")));
        worker_->set_command(SM_A::Download);
        QVERIFY(reaches(QStringLiteral("FwWriteFailed")));
        QVERIFY(reaches(QStringLiteral("DevConn"), 2));
        const int log_start = simulator_log().size();
        QCOMPARE(configure({QStringLiteral("write-error"), QStringLiteral("listing=fail")}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(simulator_log(log_start).count(QStringLiteral("list fails")) >= 3, sequence_timeout_ms);
        QCOMPARE(recorder_->count(QStringLiteral("FwWriteFailureOver")), 0);
        QVERIFY(worker_->write_failure_outstanding());
        use_configuration("no-device");
        QVERIFY(reaches(QStringLiteral("FwWriteFailureOver")));
    }

    // A download that falls silent is ended once the silence limit has passed, one that
    // the user insists on ending at once; either is a failed write, and the worker goes
    // on with the device.
    void silent_or_ended_download_is_a_failed_write_data()
    {
        QTest::addColumn<bool>("insist");
        QTest::newRow("silent") << false;
        QTest::newRow("ended on request") << true;
    }

    void silent_or_ended_download_is_a_failed_write()
    {
        QFETCH(bool, insist);
        QCOMPARE(configure({"older-revision", "download=hang"}), 0);
        make_worker(short_pause_ms);
        worker_->set_download_silence_limit_ms(insist ? long_pause_ms : silence_limit_ms);
        LogCapture log;
        worker_->start();
        QVERIFY(reaches(QStringLiteral("DevConn")));
        QVERIFY(!worker_->force_end_download());
        const int notes_before = simulator_log().size();
        worker_->set_command(SM_A::Download);
        QTRY_VERIFY_WITH_TIMEOUT(simulator_log(notes_before).join('\n').contains(QStringLiteral("download hangs")),
                                 sequence_timeout_ms);
        if (insist)
            QVERIFY(worker_->force_end_download());
        QVERIFY(reaches(QStringLiteral("FwWriteFailed")));
        QVERIFY(reaches(QStringLiteral("DevConn"), 2));
        QCOMPARE(log.lines_starting_with(QStringLiteral("dfu-util printed nothing for")).size(), insist ? 0 : 1);
        QCOMPARE(log.lines_starting_with(QStringLiteral("Ending the firmware download: its end was requested")).size(),
                 insist ? 1 : 0);
        QVERIFY(!worker_->download_running());
    }

    void verify_data()
    {
        QTest::addColumn<QString>("configuration");
        QTest::addColumn<QString>("result");
        QTest::newRow("carried revision matches") << "carried-revision" << "FwUploadedMatches";
        QTest::newRow("older revision differs") << "older-revision" << "FwUploadedDiffers";
    }

    void verify()
    {
        QFETCH(QString, configuration);
        QFETCH(QString, result);
        start_worker(qPrintable(configuration));
        QVERIFY(reaches(QStringLiteral("DevConn")));
        worker_->set_command(SM_A::UploadVerify);
        QVERIFY(reaches(result));
        const int result_at = recorder_->names().indexOf(result);
        QVERIFY(reaches(QStringLiteral("A4"), recorder_->names().mid(0, result_at).count(QStringLiteral("A4")) + 1));

        const QStringList names = recorder_->names();
        QCOMPARE(names.mid(result_at - 3, 6), (QStringList{"A4", "A6", "FwUploading", result, "A2", "scanning"}));
        QCOMPARE(names.count(QStringLiteral("FwUploadedMatches")) + names.count(QStringLiteral("FwUploadedDiffers")), 1);
        QCOMPARE(names.count(QStringLiteral("readingInfo")), 1);
    }

    // The trace writes the poll loop's lines once after any other signal, not on every
    // pass: a loop that only polls adds nothing to the log.
    void debug_trace_data()
    {
        QTest::addColumn<QString>("configuration");
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("no device") << "no-device" << int(SM_A::None) << "A0" << QStringList{"NoDevConn"};
        QTest::newRow("device read, then polled")
            << "older-revision" << int(SM_A::None) << "A4"
            << QStringList{"NoDevConn", "readingInfo", "NoDevConn", "DevConn", "scanning"};
        QTest::newRow("verification between polls")
            << "carried-revision" << int(SM_A::UploadVerify) << "A4"
            << QStringList{"NoDevConn", "readingInfo", "NoDevConn", "DevConn", "FwUploading", "FwUploadedMatches",
                           "scanning"};
    }

    void debug_trace()
    {
        QFETCH(QString, configuration);
        QFETCH(int, command);
        QFETCH(QString, pass);
        QFETCH(QStringList, expected);
        // Several passes of the poll loop after the last event, each a chance to repeat.
        const int passes = 5;

        make_worker(qPrintable(configuration));
        worker_->enable_debug_output();
        if (command != SM_A::None) {
            // Given as the device is reported, so that the next A4 takes it.
            SM_A* worker = worker_.get();
            connect(worker, &SM_A::sig_DevConn, worker,
                    [worker, command]() { worker->set_command(SM_A::Command(command)); }, Qt::DirectConnection);
        }
        LogCapture log;
        worker_->start();
        if (command != SM_A::None)
            QVERIFY(reaches(QStringLiteral("FwUploadedMatches")));
        QVERIFY(reaches(pass, recorder_->count(pass) + passes));
        worker_.reset();

        QStringList traced;
        for (QString const& line : log.lines_starting_with(QStringLiteral("SM_A: /sig_")))
            traced << line.mid(int(qstrlen("SM_A: /sig_")));
        QCOMPARE(traced, expected);
    }

    // A device unplugged and plugged back between two scans, so that no listing shows it
    // gone, is the same device to the worker: it goes on listing, but does not read the
    // device again, even if its firmware changed meanwhile. Once a listing has shown it
    // gone, it is read afresh.
    void replugged_device_data()
    {
        QTest::addColumn<bool>("seen_gone");
        QTest::addColumn<int>("reads");
        QTest::newRow("between two scans") << false << 1;
        QTest::newRow("gone for a scan") << true << 2;
    }

    void replugged_device()
    {
        QFETCH(bool, seen_gone);
        QFETCH(int, reads);
        const QString otp_read = QStringLiteral("upload 3276365D3133 alt=2 ");
        auto count_starting_with = [](QStringList const& lines, QString const& start) {
            int n = 0;
            for (QString const& line : lines)
                n += line.startsWith(start) ? 1 : 0;
            return n;
        };

        const int log_start = simulator_log().size();
        start_worker("older-revision");
        QVERIFY(reaches(QStringLiteral("DevConn")));
        if (seen_gone) {
            use_configuration("no-device");
            QVERIFY(reaches(QStringLiteral("A0"), 2));
        }
        // The same serial, now running the carried firmware.
        const int replugged_at = simulator_log().size();
        use_configuration("carried-revision");
        const int a4_at_replug = recorder_->count(QStringLiteral("A4"));
        QVERIFY(reaches(QStringLiteral("DevConn"), reads));
        QVERIFY(reaches(QStringLiteral("A4"), a4_at_replug + 5));
        worker_.reset();

        QCOMPARE(recorder_->count(QStringLiteral("readingInfo")), reads);
        QCOMPARE(recorder_->count(QStringLiteral("DevConn")), reads);
        QCOMPARE(count_starting_with(simulator_log(log_start), otp_read), reads);
        // Each of the five passes lists the device; the first may have done so before the replug.
        QVERIFY(count_starting_with(simulator_log(replugged_at), QStringLiteral("list 3276365D3133")) >= 4);
        QCOMPARE(recorder_->infos().last().FW_revision == carried_revision(), seen_gone);
    }

    // The pause waited in lasts a minute, so what happens within the sequence timeout was
    // woken up: a command in the A4 pause, a hotplug event in the A1 or A4 wait for a
    // plug (the safety net), which it ends at once. (The worker's first pass skips A1's
    // pause: the event comes with the second.)
    void wakes_at_once_data()
    {
        QTest::addColumn<QString>("configuration");
        QTest::addColumn<QString>("until");
        QTest::addColumn<int>("times");
        QTest::addColumn<QString>("wake");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("rescan_ms");
        QTest::addColumn<int>("poll_ms");

        QTest::newRow("download command in A4")
            << "older-revision" << "A4" << 1 << "download" << "FwDownloaded" << short_pause_ms << long_pause_ms;
        QTest::newRow("verify command in A4")
            << "carried-revision" << "A4" << 1 << "verify" << "FwUploading" << short_pause_ms << long_pause_ms;
        QTest::newRow("hotplug event in A1")
            << "no-device" << "NoDevConn" << 2 << "hotplug" << "scanning" << short_pause_ms << short_pause_ms;
        QTest::newRow("hotplug event in A4")
            << "older-revision" << "A4" << 1 << "hotplug" << "scanning" << short_pause_ms << short_pause_ms;
    }

    void wakes_at_once()
    {
        QFETCH(QString, configuration);
        QFETCH(QString, until);
        QFETCH(int, times);
        QFETCH(QString, wake);
        QFETCH(QString, expected);
        QFETCH(int, rescan_ms);
        QFETCH(int, poll_ms);

        const bool hotplug = wake == QLatin1String("hotplug");
        start_worker(qPrintable(configuration), rescan_ms, poll_ms, hotplug);
        QVERIFY(reaches(until, times));
        const int before = recorder_->count(expected);
        if (wake == QLatin1String("download"))
            worker_->set_command(SM_A::Download);
        else if (wake == QLatin1String("verify"))
            worker_->set_command(SM_A::UploadVerify);
        else
            worker_->hotplug_event();
        QVERIFY(reaches(expected, before + 1));
    }

    // Relied-on events make every pause a safety-net poll; once they end, the fixed
    // pauses come back at once, also for the pause that is under way.
    void fixed_pauses_return_when_events_end()
    {
        start_worker("no-device", short_pause_ms, short_pause_ms, true);
        QVERIFY(reaches(QStringLiteral("NoDevConn")));
        LogCapture log;
        worker_->hotplug_events_ended();
        // With safety-net pauses these scans would take minutes.
        QVERIFY(reaches(QStringLiteral("scanning"), recorder_->count(QStringLiteral("scanning")) + 5));
        QCOMPARE(log.lines_starting_with(QStringLiteral("SM_A: Hotplug events ended")).size(), 1);
    }

    // One device takes another's place between two scans (the listing never shows none):
    // the newcomer is read into a fresh record, so nothing of the earlier device, like
    // its firmware revision, is reported as the newcomer's.
    void replacing_device_is_read_into_a_fresh_record()
    {
        start_worker("carried-revision");
        QVERIFY(reaches(QStringLiteral("DevConn")));
        // The configuration changes in one step: no listing in between shows no device.
        QCOMPARE(configure({QStringLiteral("firmware-of-other-product"), QStringLiteral("serial=2059386B4E31")}), 0);
        QVERIFY(reaches(QStringLiteral("DevConn"), 2));
        worker_.reset();

        QCOMPARE(recorder_->count(QStringLiteral("A0")), 1);
        QCOMPARE(recorder_->infos().at(0).FW_revision, carried_revision());
        QCOMPARE(recorder_->infos().at(1).FW_revision, QString());
        QVERIFY(!recorder_->infos().at(1).FW_info.valid);
    }

    // The user clicks just before the device is unplugged: the download must not reach
    // the next device read.
    void command_of_a_device_that_went_is_discarded()
    {
        make_worker("older-revision");
        SM_A* worker = worker_.get();
        Recorder* recorder = recorder_.get();
        bool unplugged = false;
        // Runs in the worker thread after A4 has looked for a command and before the scan
        // that finds the device gone.
        connect(worker, &SM_A::sig_A2_entered, worker, [worker, recorder, &unplugged]() {
            if (unplugged || recorder->count(QStringLiteral("DevConn")) == 0)
                return;
            unplugged = true;
            simulator::sim_setup_prepared_config(QStringLiteral("no-device"));
            worker->set_command(SM_A::Download);
        }, Qt::DirectConnection);
        worker_->start();

        QVERIFY(reaches(QStringLiteral("A0"), 2));
        use_configuration("older-revision");
        QVERIFY(reaches(QStringLiteral("DevConn"), 2));
        const int passes = recorder_->count(QStringLiteral("A4"));
        QVERIFY(reaches(QStringLiteral("A4"), passes + 3));
        QCOMPARE(recorder_->count(QStringLiteral("FwDownloading")), 0);
        // Dropped when the device went, not later as a command of an earlier connection.
        QCOMPARE(recorder_->count(QStringLiteral("readingInfo")), 2);
        QCOMPARE(worker_->get_command(), SM_A::None);
    }

    // A command the flow gave for an earlier connection of the device is not carried
    // out; the worker announces the device afresh. A verification never made finds no
    // difference.
    void command_for_an_earlier_connection_is_discarded_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("differs");
        QTest::newRow("download") << int(SM_A::Download) << 0;
        QTest::newRow("verification") << int(SM_A::UploadVerify) << 0;
    }

    void command_for_an_earlier_connection_is_discarded()
    {
        QFETCH(int, command);
        QFETCH(int, differs);
        start_worker("older-revision");
        QVERIFY(reaches(QStringLiteral("DevConn")));
        use_configuration("no-device");
        QVERIFY(reaches(QStringLiteral("A0"), 2));
        use_configuration("older-revision");
        QVERIFY(reaches(QStringLiteral("DevConn"), 2));

        worker_->set_command(SM_A::Command(command), recorder_->numbers().first());
        QVERIFY(reaches(QStringLiteral("DevConn"), 3));
        QCOMPARE(recorder_->count(QStringLiteral("FwDownloading")) + recorder_->count(QStringLiteral("FwUploading")), 0);
        QCOMPARE(recorder_->count(QStringLiteral("FwUploadedDiffers")), differs);
        QCOMPARE(recorder_->count(QStringLiteral("readingInfo")), 3);
    }

    // The whole flow against the simulated device: the image is "Done" only when the
    // read-back equals it, whatever dfu-util said about the download.
    void upgrade_outcome_data()
    {
        QTest::addColumn<QString>("configuration");
        QTest::addColumn<QString>("final_state");
        QTest::newRow("good download") << "older-revision" << "B6";
        QTest::newRow("write error: offered again") << "write-error" << "B2";
        QTest::newRow("stored wrongly: differs") << "read-back-differs" << "B7";
        QTest::newRow("error after a good write: read-back decides") << "leave-error" << "B6";
    }

    void upgrade_outcome()
    {
        QFETCH(QString, configuration);
        QFETCH(QString, final_state);
        make_worker(qPrintable(configuration));
        SM_B flow(worker_.get(), CarriedIdentity{carried_type(), carried_revision(), false});
        QSignalSpy matches(&flow, &SM_B::sig_FwMatches);
        QSignalSpy offered(&flow, &SM_B::sig_UpgradePossible);
        auto state = [&flow]() {
            const auto active = flow.configuration();
            return active.size() == 1 ? (*active.begin())->objectName().left(2) : QString();
        };
        connect(&flow, &QStateMachine::started, worker_.get(), [this]() { worker_->start(); });
        flow.start();

        QTRY_COMPARE_WITH_TIMEOUT(state(), QStringLiteral("B2"), sequence_timeout_ms);
        flow.do_download();
        // Written: the written device comes back and is read back. Not written: it is
        // read again as the device connected.
        QTRY_VERIFY_WITH_TIMEOUT(recorder_->count(QStringLiteral("DevConn")) == 2
                                     || recorder_->count(QStringLiteral("WrittenDeviceBack")) == 1,
                                 sequence_timeout_ms);
        if (final_state != QLatin1String("B2"))
            QTRY_COMPARE_WITH_TIMEOUT(state(), final_state, sequence_timeout_ms);
        else
            QTRY_COMPARE_WITH_TIMEOUT(offered.count(), 2, sequence_timeout_ms);
        QCOMPARE(state(), final_state);
        QCOMPARE(matches.count(), final_state == QLatin1String("B6") ? 1 : 0);
        flow.stop();
        worker_.reset();
    }

    // A stop ends the worker's own dfu-util listings and uploads, nobody else's.
    void stop_ends_worker_data()
    {
        QTest::addColumn<QString>("configuration");
        QTest::addColumn<QString>("until");
        QTest::addColumn<int>("times");
        QTest::addColumn<QString>("hanging");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("bound_ms");

        QTest::newRow("A1 pause") << "no-device" << "NoDevConn" << 2 << "" << int(SM_A::None) << stop_bound_ms;
        QTest::newRow("A4 pause") << "older-revision" << "A4" << 1 << "" << int(SM_A::None) << stop_bound_ms;
        QTest::newRow("A7 waiting for a failing device")
            << "otp-read-fails" << "A7" << 1 << "" << int(SM_A::None) << stop_bound_ms;
        QTest::newRow("A2 hanging listing") << "older-revision" << "A2" << 1 << "list" << int(SM_A::None)
                                            << stop_bound_ms;
        QTest::newRow("A6 hanging read-back")
            << "carried-revision" << "FwUploading" << 1 << "upload_FW" << int(SM_A::UploadVerify) << stop_bound_ms;
        QTest::newRow("A5 download is finished first")
            << "older-revision" << "FwDownloading" << 1 << "" << int(SM_A::Download) << download_stop_bound_ms;
    }

    void stop_ends_worker()
    {
        QFETCH(QString, configuration);
        QFETCH(QString, until);
        QFETCH(int, times);
        QFETCH(QString, hanging);
        QFETCH(int, command);
        QFETCH(int, bound_ms);

        // A command is given as soon as the device is known; the worker then runs into
        // the hanging or slow dfu-util run, and the pauses need not be long.
        make_worker(qPrintable(configuration), command == SM_A::None ? long_pause_ms : short_pause_ms);
        const QString marker = work_dir_.filePath(QStringLiteral("hanging-started"));
        if (!hanging.isEmpty()) {
            const QString program = write_hanging_program(work_dir_);
            QVERIFY(!program.isEmpty());
            link_->commands()[hanging == QLatin1String("list") ? DFU::list : DFU::upload_FW] = {program, {marker}};
        }
        if (command == SM_A::Download) {
            // A download that takes a few seconds, as a real one does.
            link_->commands()[DFU::download_FW].args.removeAll(QStringLiteral("--fast-progress"));
        }
        LogCapture log;
        worker_->start();
        if (command != SM_A::None) {
            QVERIFY(reaches(QStringLiteral("DevConn")));
            worker_->set_command(SM_A::Command(command));
        }
        QVERIFY(reaches(until, times));
        if (!hanging.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), sequence_timeout_ms);

        worker_->do_stop();
        QVERIFY2(worker_->wait(bound_ms), qPrintable(QStringLiteral("still running after %1 ms").arg(bound_ms)));
        QVERIFY(worker_->isFinished());

        if (command == SM_A::Download) {
            QCOMPARE(log.lines_starting_with(QStringLiteral("SM_A: Stop requested during the firmware download")).size(), 1);
            QCOMPARE(recorder_->count(QStringLiteral("FwDownloaded")), 1);
            QCOMPARE(log.lines_starting_with(QStringLiteral("Abandoned")), QStringList());
            QCOMPARE(log.lines_starting_with(QStringLiteral("Exit with")), QStringList());
            QCOMPARE(log.lines_starting_with(QStringLiteral("SM_A: The firmware image was written, but not verified")).size(),
                     1);
        } else {
            QCOMPARE(log.lines_starting_with(QStringLiteral("SM_A: Stop requested during")), QStringList());
        }
        // A read-back cut short by the stop is no difference.
        if (command == SM_A::UploadVerify) {
            QCOMPARE(log.lines_starting_with(QStringLiteral("SM_A: Read-back cancelled")).size(), 1);
            QCOMPARE(log.lines_starting_with(QStringLiteral("Uploaded FW does not match")), QStringList());
            QCOMPARE(recorder_->count(QStringLiteral("FwUploadedDiffers")), 0);
        }
        QCOMPARE(recorder_->count(QStringLiteral("FwDownloading")), command == SM_A::Download ? 1 : 0);
    }

    // A stop that arrives after the download command was taken, at the scan just before
    // the write, wins: nothing is erased or written.
    void stop_at_the_scan_before_the_download_writes_nothing()
    {
        start_worker("older-revision");
        QVERIFY(reaches(QStringLiteral("DevConn")));
        SM_A* worker = worker_.get();
        // In the worker thread, after A4 took the command and before A5's scan.
        connect(worker, &SM_A::sig_A5_entered, worker, [worker]() { worker->do_stop(); }, Qt::DirectConnection);
        LogCapture log;
        // The simulator's log holds the notes of the earlier cases too.
        const QString notes_path = state_dir_.filePath(QStringLiteral("log"));
        const qint64 notes_before = QFileInfo(notes_path).size();
        worker_->set_command(SM_A::Download);
        QVERIFY2(worker_->wait(stop_bound_ms), "the worker did not end");

        QCOMPARE(recorder_->count(QStringLiteral("A5")), 1);
        QCOMPARE(recorder_->count(QStringLiteral("FwDownloading")), 0);
        QVERIFY(!worker_->download_running());
        QCOMPARE(log.lines_starting_with(QStringLiteral("SM_A: Download not started: a stop was requested")).size(), 1);
        QFile simulator_log(notes_path);
        QVERIFY(simulator_log.open(QIODevice::ReadOnly));
        QVERIFY(simulator_log.seek(notes_before));
        const QByteArray notes = simulator_log.readAll();
        QVERIFY2(!notes.contains("download-start") && !notes.contains("erased") && !notes.contains("written"),
                 notes.constData());
    }
};

QTEST_GUILESS_MAIN(TestSmA)
#include "test_sm_a.moc"
