// Start-up in one process, as the program runs it: the order of its log lines, and the
// worker started only once the event loop runs, the window is shown and the flow machine runs.
#include "app/window_app.h"
#include "gui/main_window.h"
#include "sm/sm_a.h"
#include "sm/sm_b.h"

#include <QApplication>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Bound on waiting for the worker to start polling; not a speed figure.
constexpr int worker_start_timeout_ms = 20000;

const QString starting_worker = QStringLiteral("Starting sm_A");

// Every log line of the process, and what held when the worker's start was logged.
struct StartupRecord {
    QMutex mutex;
    QStringList lines;
    bool logged_worker_start = false;
    bool window_shown_then = false;
    bool flow_running_then = false;
    bool worker_running_then = true;
};

StartupRecord record;
// The program under test, as main makes it.
WindowApp* program = nullptr;

void record_message(QtMsgType, QMessageLogContext const&, QString const& text)
{
    // Runs in whichever thread logs; the worker's start is logged on the GUI thread,
    // where the window and the flow machine may be asked.
    if (text == starting_worker) {
        record.window_shown_then = program->main_window() && program->main_window()->isVisible();
        record.flow_running_then = program->flow() && program->flow()->isRunning();
        record.worker_running_then = program->worker() && program->worker()->isRunning();
    }
    QMutexLocker lock(&record.mutex);
    record.lines << text;
    if (text == starting_worker)
        record.logged_worker_start = true;
}

QStringList recorded_lines()
{
    QMutexLocker lock(&record.mutex);
    return record.lines;
}

// The index of the one line that starts with `start`; -1 when there is none or more than one.
int only_line_starting_with(QStringList const& lines, QString const& start)
{
    int found = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines.at(i).startsWith(start))
            continue;
        if (found >= 0)
            return -1;
        found = i;
    }
    return found;
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

public:
    explicit TestStartup(QString simulator_log) : simulator_log_(std::move(simulator_log)) {}

private:
    QString simulator_log_;

    int listings() const
    {
        QFile file(simulator_log_);
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        int count = 0;
        for (QByteArray const& line : file.readAll().split('\n'))
            count += line.startsWith("list") ? 1 : 0;
        return count;
    }

private slots:
    void start_up_in_order()
    {
        qInstallMessageHandler(record_message);
        program->GUI_init();
        QCOMPARE(program->startup_failure_status(), 0);

        // Start-up has returned, the event loop has not run: nothing polls yet.
        QVERIFY(program->main_window() && program->main_window()->isVisible());
        QVERIFY(!recorded_lines().contains(starting_worker));
        QVERIFY(!program->worker()->isRunning());
        QCOMPARE(listings(), 0);

        QTRY_VERIFY_WITH_TIMEOUT(listings() > 0, worker_start_timeout_ms);
        QVERIFY(record.logged_worker_start);
        QVERIFY(record.window_shown_then);
        QVERIFY(record.flow_running_then);
        QVERIFY(!record.worker_running_then);
        QVERIFY(program->worker()->isRunning());

        const QStringList lines = recorded_lines();
        const int simulator = only_line_starting_with(lines, QStringLiteral("Will use simulator (i.e. option 'use_simulator)."));
        const int platform = only_line_starting_with(lines, QStringLiteral("Compiled for platform (OS): "));
        const int desired = only_line_starting_with(lines, QStringLiteral("Desired (embedded) "));
        const int worker = only_line_starting_with(lines, starting_worker);
        QVERIFY2(simulator >= 0 && platform >= 0 && desired >= 0 && worker >= 0, qPrintable(lines.join('\n')));
        QVERIFY(lines.at(platform).endsWith(QStringLiteral(" with 'DEBUG' not defined")));
        QVERIFY2(simulator < platform && platform < desired && desired < worker, qPrintable(lines.join('\n')));
        QVERIFY(!lines.contains(QStringLiteral("Will use real device (i.e. no option 'use_simulator'.)")));

    }

    void cleanupTestCase()
    {
        // Shutdown ends the worker also when a check above failed.
        qInstallMessageHandler(nullptr);
        QCOMPARE(program->GUI_cleanup(0), 0);
    }
};

int main(int argc, char** argv)
{
    // The simulated device keeps its state, and notes every listing, in a folder of this run.
    QTemporaryDir state;
    if (!state.isValid())
        return 1;
    qputenv("VANTREL_SIMULATOR_STATE_DIR", QFile::encodeName(state.path()));
    // The single-instance lock of this run, away from any tool the user runs.
    QTemporaryDir runtime;
    if (!runtime.isValid())
        return 1;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));

    // The application is started as the tool is, with the simulator; the test's own
    // arguments go to the test runner.
    static char simulator_option[] = "-s";
    static int app_argc = 2;
    static char* app_argv[] = {argv[0], simulator_option, nullptr};
    QApplication app(app_argc, app_argv);
    WindowApp window_app(app);
    program = &window_app;
    TestStartup test(state.filePath(QStringLiteral("log")));
    return QTest::qExec(&test, argc, argv);
}

#include "test_startup.moc"
