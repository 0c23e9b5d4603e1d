// Ending read-only runs at shutdown: a hanging listing or upload ends (a read-back so ended is cancelled), a download
// is waited for, and only the link that was cancelled is affected.
#include "dfu/dfu_util_link.h"
#include "log_capture.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

// Long enough that a run still waiting for it has certainly not been ended.
const QString hang_seconds = QStringLiteral("120");
// A run that ends by itself.
const QString short_run_seconds = QStringLiteral("3");
const int started_wait_ms = 60000;

// Runs `id` of `link` in a thread of its own until `started` exists, then cancels
// `cancelled`'s reads and waits for the run's result; false when the run never started.
bool cancel_while_running(DFU::DfuUtilLink& link, DFU::CmdID id, QString const& started,
                          DFU::DfuUtilLink& cancelled, DFU::CommandResult* result)
{
    std::unique_ptr<QThread> runner(QThread::create([&] { *result = link.run_command(id, {}); }));
    runner->start();
    const QDeadlineTimer deadline(started_wait_ms);
    while (!QFile::exists(started) && !deadline.hasExpired())
        QThread::msleep(10);
    const bool was_started = QFile::exists(started);
    cancelled.cancel_reads();
    runner->wait();
    return was_started;
}

} // namespace

class TestCommandCancel : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void hanging_listing_is_ended()
    {
        DFU::DfuUtilLink link(QString(), dir_.path());
        const QString started = dir_.filePath(QStringLiteral("list-started"));
        link.commands()[DFU::list] = {QStringLiteral(HELPER_SLEEPER), {hang_seconds, started}};
        DFU::CommandResult result;
        QVERIFY(cancel_while_running(link, DFU::list, started, link, &result));
        // The sleeper exits 0 when left alone.
        QVERIFY(result.ended_by_tool());
        QCOMPARE(result.exit_code, -1);
        QCOMPARE(result.output, QString());
    }

    void upload_started_after_the_cancel_is_ended()
    {
        DFU::DfuUtilLink link(QString(), dir_.path());
        link.cancel_reads();
        link.commands()[DFU::upload_FW] = {QStringLiteral(HELPER_SLEEPER), {hang_seconds}};
        const DFU::CommandResult result = link.run_command(DFU::upload_FW, {});
        QVERIFY(result.ended_by_tool());
        QCOMPARE(result.exit_code, -1);
    }

    // A read-back ended at shutdown says nothing about the device: neither match nor difference.
    void read_back_ended_at_shutdown_is_cancelled()
    {
        DFU::DfuUtilLink link(QString(), dir_.path());
        const QString started = dir_.filePath(QStringLiteral("read-back-started"));
        link.commands()[DFU::upload_FW] = {QStringLiteral(HELPER_SLEEPER), {hang_seconds, started}};
        const QString image = dir_.filePath(QStringLiteral("image.bin"));
        QFile file(image);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        DFU::Verification verification = DFU::Verification::matches;
        std::unique_ptr<QThread> runner(QThread::create([&] {
            verification =
                link.read_back_and_compare(image, dir_.filePath(QStringLiteral("read-back.bin")), QString(), {});
        }));
        runner->start();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(started), started_wait_ms);
        link.cancel_reads();
        runner->wait();
        QCOMPARE(verification, DFU::Verification::cancelled);
    }

    void download_is_waited_for()
    {
        DFU::DfuUtilLink link(QString(), dir_.path());
        const QString started = dir_.filePath(QStringLiteral("download-started"));
        link.commands()[DFU::download_FW] = {QStringLiteral(HELPER_SLEEPER), {short_run_seconds, started}};
        LogCapture log;
        DFU::CommandResult result;
        QVERIFY(cancel_while_running(link, DFU::download_FW, started, link, &result));
        QVERIFY(result.ok());
        QCOMPARE(result.exit_code, 0);
        QCOMPARE(log.lines_starting_with(QStringLiteral("Exit with")), QStringList());
    }

    // Two workers, two links: one stopping ends nothing of the other.
    void another_links_reads_go_on()
    {
        DFU::DfuUtilLink link(QString(), dir_.path());
        DFU::DfuUtilLink other(QString(), dir_.path());
        const QString started = dir_.filePath(QStringLiteral("other-started"));
        link.commands()[DFU::list] = {QStringLiteral(HELPER_SLEEPER), {short_run_seconds, started}};
        DFU::CommandResult result;
        QVERIFY(cancel_while_running(link, DFU::list, started, other, &result));
        QVERIFY(result.ok());
        QCOMPARE(result.exit_code, 0);
        link.commands()[DFU::list] = {QStringLiteral(HELPER_EXIT_WITH), {QStringLiteral("0")}};
        QCOMPARE(link.run_command(DFU::list, {}).exit_code, 0);
    }
};

QTEST_GUILESS_MAIN(TestCommandCancel)
#include "test_command_cancel.moc"
