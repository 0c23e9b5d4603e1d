// Tests of the log window: line formats on both outputs, messages from other threads, save, keys, placement.
#include "gui/dialogs.h"
#include "gui/log_window.h"
#include "gui/log_window_dialog.h"
#include "stderr_capture.h"

#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QThread>
#include <QScreen>
#include <QtTest>

#include <cstring>

namespace {

QMessageLogContext const no_context;

// Not one of the five levels, yet a value the level type can hold.
constexpr int unknown_level = 7;

// The dialog's paragraphs.
QStringList shown(LogWindow const& window)
{
    // Splitting an empty string would give one empty element, so an empty browser maps to an empty
    // list. A browser holding "a\nb" gives {"a", "b"}.
    const QString text = window.dialog->textBrowser->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

} // namespace

// Each test gets a fresh LogWindow from init(). The save-file and warning hooks are replaced, so
// no real dialog or message box ever opens and every warning is recorded instead.
class TestLogWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void dialog_lines_data();
    void dialog_lines();
    void both_outputs_data();
    void both_outputs();
    void fatal_writes_then_aborts_data();
    void fatal_writes_then_aborts();
    void without_live_window_messages_are_dropped();
    void messages_from_another_thread_keep_their_order();
    void queued_message_keeps_its_context();
    void layout_and_buttons();
    void save_writes_the_text();
    void save_cancelled_does_nothing();
    void save_to_unwritable_file_shows_error();
    void escape_does_not_close_and_close_hides();
    void toggle_places_at_right_edge();
    // Beside the main window, but never off the screen.
    void dialog_stays_on_the_screen_data();
    void dialog_stays_on_the_screen();

private:
    // Created in init() and deleted in cleanup(). A test that deletes it early must reset it to
    // nullptr, so that cleanup's delete does nothing.
    LogWindow* window = nullptr;
    // One temporary directory lives for the whole test object, so files from earlier tests stay in
    // it. Tests compare listings rather than expecting it to be empty.
    QTemporaryDir dir;
    // Filled by the show_warning hook with the title, then the text, per warning.
    QStringList warnings;
};

void TestLogWindow::init()
{
    window = new LogWindow(nullptr);
    // The global handler reaches the window through logWindow. After the window is deleted,
    // logWindow reads as null (checked in without_live_window_messages_are_dropped).
    logWindow = window;
    warnings.clear();
    Dialogs::show_warning = [this](QWidget*, QString const& title, QString const& text) {
        warnings << title << text;
    };
    // The default hook returns an empty name, which the save button treats as cancelled. Tests
    // that need a file install their own hook.
    Dialogs::get_save_file_name = [](QWidget*, QString const&, QString const&, QString const&) { return QString(); };
}

void TestLogWindow::cleanup()
{
    delete window;
    window = nullptr;
}

void TestLogWindow::dialog_lines_data()
{
    // Held as int so that a value outside the QtMsgType enumerators, such as unknown_level, can be
    // passed in and cast.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("expected");
    QTest::newRow("debug") << int(QtDebugMsg) << "Debug: m %1";
    QTest::newRow("info") << int(QtInfoMsg) << "m %1";
    QTest::newRow("warning") << int(QtWarningMsg) << "Warning: m %1";
    QTest::newRow("critical") << int(QtCriticalMsg) << "CRITICAL: m %1";
    QTest::newRow("fatal") << int(QtFatalMsg) << "FATAL: m %1";
    // A null QString is expected for a level outside the five.
    QTest::newRow("unknown level") << unknown_level << QString();
}

void TestLogWindow::dialog_lines()
{
    QFETCH(int, type);
    // The "%1" in the message stays literal in every expected row, so the message is not passed
    // through arg().
    QTEST(LogWindowDialog::dialog_line(QtMsgType(type), QStringLiteral("m %1")), "expected");
}

void TestLogWindow::both_outputs_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("withContext");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QByteArray>("stderrLine");
    QTest::newRow("info, no context") << int(QtInfoMsg) << false << "Install clicked"
                                      << QByteArray("Info: Install clicked (:0, )\n");
    QTest::newRow("debug") << int(QtDebugMsg) << true << "Debug: Install clicked"
                           << QByteArray("Debug: Install clicked (src/a.cpp:42, void f())\n");
    QTest::newRow("info") << int(QtInfoMsg) << true << "Install clicked"
                          << QByteArray("Info: Install clicked (src/a.cpp:42, void f())\n");
    QTest::newRow("warning") << int(QtWarningMsg) << true << "Warning: Install clicked"
                             << QByteArray("Warning: Install clicked (src/a.cpp:42, void f())\n");
    // The spellings differ by output: "CRITICAL:" in the dialog but "Critical:" on stderr. Info
    // has no prefix in the dialog yet "Info:" on stderr.
    QTest::newRow("critical") << int(QtCriticalMsg) << true << "CRITICAL: Install clicked"
                              << QByteArray("Critical: Install clicked (src/a.cpp:42, void f())\n");
    // An unknown level writes nothing to either output.
    QTest::newRow("unknown level: nothing") << unknown_level << true << QString() << QByteArray();
}

void TestLogWindow::both_outputs()
{
    QFETCH(int, type);
    QFETCH(bool, withContext);
    QFETCH(QString, dialog);
    // Arguments are file, line, function and category. The category does not appear in the stderr
    // line.
    const QMessageLogContext context("src/a.cpp", 42, "void f()", "default");
    StderrCapture err;
    // Called on the GUI thread, so the dialog line is compared right after the call with no event
    // processing.
    logWindowMessageHandler(QtMsgType(type), withContext ? context : no_context, QStringLiteral("Install clicked"));
    QTEST(err.take(), "stderrLine");
    // A null expected string means no dialog line at all.
    QCOMPARE(shown(*window), dialog.isNull() ? QStringList() : QStringList(dialog));
}

void TestLogWindow::fatal_writes_then_aborts_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("GUI thread") << "fatal_log" << QByteArray("Info: before (:0, )\nFatal: boom (:0, )\n");
    // The worker's earlier message is still waiting for the GUI thread: it is written first.
    QTest::newRow("other thread, earlier message waiting")
        << "fatal_from_thread" << QByteArray("Info: before (:0, )\nFatal: boom (:0, )\n");
}

void TestLogWindow::fatal_writes_then_aborts()
{
    QFETCH(QString, mode);
    QFETCH(QByteArray, expected);
    QProcess helper;
    // A fatal message ends its process, so it runs in a separate helper program. The mode argument
    // picks the scenario.
    helper.start(QStringLiteral(GUI_DEATH_HELPER), {mode});
    QVERIFY(helper.waitForFinished(60000));
    const QByteArray err = helper.readAllStandardError();
    // CrashExit shows the process was aborted rather than exiting normally.
    QCOMPARE(helper.exitStatus(), QProcess::CrashExit);
    // Both lines must appear together in this order, so the waiting "before" line is written ahead
    // of the fatal one.
    QVERIFY2(err.contains(expected), err.constData());
    QVERIFY2(!err.contains("returned"), err.constData());
}

void TestLogWindow::without_live_window_messages_are_dropped()
{
    // Deleted here rather than in cleanup; resetting to nullptr makes cleanup's delete a no-op.
    delete window;
    window = nullptr;
    QVERIFY(logWindow.isNull());
    StderrCapture err;
    logWindowMessageHandler(QtWarningMsg, no_context, QStringLiteral("lost"));
    // Nothing reaches stderr either: with no live window the message is dropped entirely, not only
    // from the dialog.
    QCOMPARE(err.take(), QByteArray());
}

void TestLogWindow::messages_from_another_thread_keep_their_order()
{
    constexpr int worker_messages = 200;
    StderrCapture err;
    logWindowMessageHandler(QtInfoMsg, no_context, QStringLiteral("g1"));
    // worker_messages is constexpr, so the capture-less lambda can use it.
    QThread* worker = QThread::create([] {
        for (int i = 0; i < worker_messages; ++i)
            logWindowMessageHandler(QtInfoMsg, no_context, QStringLiteral("t%1").arg(i));
    });
    worker->start();
    // The GUI thread logs meanwhile; its lines stay in the order of logging with the worker's.
    QStringList guiLines;
    // At least three GUI lines are logged even if the worker finishes before the loop starts. This
    // keeps interleaving possible to observe.
    for (int i = 0; worker->isRunning() || i < 3; ++i) {
        const QString line = QStringLiteral("g-during-%1").arg(i);
        logWindowMessageHandler(QtInfoMsg, no_context, line);
        guiLines << line;
        // Yielding gives the worker a chance to run between GUI messages.
        QThread::yieldCurrentThread();
    }
    QVERIFY(worker->wait(60000));
    delete worker;
    logWindowMessageHandler(QtInfoMsg, no_context, QStringLiteral("g2"));

    // A message logged on the GUI thread writes everything logged before it at once.
    const QStringList lines = shown(*window);
    // 200 worker lines, every "g-during" line, plus g1 and g2. For example, with 5 GUI lines that
    // is 207.
    QCOMPARE(lines.size(), worker_messages + guiLines.size() + 2);
    QCOMPARE(lines.first(), QStringLiteral("g1"));
    QCOMPARE(lines.last(), QStringLiteral("g2"));
    QStringList workerLines;
    QStringList guiSeen;
    for (QString const& line : lines) {
        if (line.startsWith(QLatin1Char('t')))
            workerLines << line;
        else if (line.startsWith(QLatin1String("g-during")))
            guiSeen << line;
    }
    // Each thread's own order is checked. How the two threads' lines interleave is not fixed, only
    // that stderr agrees with the dialog.
    QCOMPARE(guiSeen, guiLines);
    for (int i = 0; i < worker_messages; ++i)
        QCOMPARE(workerLines.at(i), QStringLiteral("t%1").arg(i));

    QStringList stderrLines;
    // Each stderr line is reduced to its message: "Info: t5 (:0, )" becomes "t5". The result can
    // then be compared line for line with the dialog.
    for (QString const& line : QString::fromLocal8Bit(err.take()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        stderrLines << line.section(QStringLiteral("Info: "), 1).section(QStringLiteral(" (:0, )"), 0, 0);
    QCOMPARE(stderrLines, lines);
}

void TestLogWindow::queued_message_keeps_its_context()
{
    StderrCapture err;
    QThread* worker = QThread::create([] {
        // Writable arrays on the worker's stack rather than literals, so they can be overwritten
        // after the call.
        char file[] = "worker.cpp";
        char function[] = "void run()";
        {
            const QMessageLogContext context(file, 7, function, "sm");
            logWindowMessageHandler(QtWarningMsg, context, QStringLiteral("from worker"));
        }
        // The caller's context memory is gone once the call has returned.
        std::memset(file, 'X', sizeof file - 1);
        // The terminator is left in place. The output below still reads "worker.cpp" and "void
        // run()", so the queued message must hold its own copies.
        std::memset(function, 'X', sizeof function - 1);
    });
    worker->start();
    QVERIFY(worker->wait(60000));
    delete worker;
    QVERIFY(shown(*window).isEmpty());  // waits for the GUI thread's event loop
    // QTRY_COMPARE spins the event loop until the queued line arrives or the default timeout
    // passes.
    QTRY_COMPARE(shown(*window), QStringList(QStringLiteral("Warning: from worker")));
    QCOMPARE(err.take(), QByteArray("Warning: from worker (worker.cpp:7, void run())\n"));
}

void TestLogWindow::layout_and_buttons()
{
    LogWindowDialog* dialog = window->dialog;
    // The same 600×400 size is what log_dialog_place is given in the placement tests.
    QCOMPARE(dialog->size(), QSize(600, 400));
    QVERIFY(!dialog->isModal());
    // Parentless, so the dialog is a top-level window of its own.
    QVERIFY(!dialog->parent());
    QVERIFY(dialog->isHidden());
    QCOMPARE(dialog->clearButton->text(), QStringLiteral("clear"));
    QCOMPARE(dialog->saveButton->text(), QStringLiteral("save output"));
    QCOMPARE(dialog->hideButton->text(), QStringLiteral("hide log"));

    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const int y = dialog->clearButton->y();
    QCOMPARE(dialog->saveButton->y(), y);
    QVERIFY(dialog->clearButton->x() < dialog->saveButton->x());
    QVERIFY(dialog->saveButton->x() < dialog->hideButton->x());
    // The hide button reaches to within 30 px of the dialog's right edge.
    QVERIFY(dialog->hideButton->geometry().right() > dialog->width() - 30);
    // The text browser lies entirely above the button row.
    QVERIFY(dialog->textBrowser->geometry().bottom() < y);

    // Markup in a message is kept as written.
    window->outputMessage(QtInfoMsg, no_context, QStringLiteral("<b>bold</b>"));
    window->outputMessage(QtInfoMsg, no_context, QStringLiteral("second"));
    // shown() reads plain text, so seeing "<b>bold</b>" there means the markup was inserted as
    // literal text.
    QCOMPARE(shown(*window), QStringList({QStringLiteral("<b>bold</b>"), QStringLiteral("second")}));
    QTest::mouseClick(dialog->clearButton, Qt::LeftButton);
    QVERIFY(shown(*window).isEmpty());
    QTest::mouseClick(dialog->hideButton, Qt::LeftButton);
    QVERIFY(dialog->isHidden());
}

void TestLogWindow::save_writes_the_text()
{
    window->outputMessage(QtInfoMsg, no_context, QStringLiteral("first"));
    window->outputMessage(QtWarningMsg, no_context, QStringLiteral("second"));
    const QString path = dir.filePath(QStringLiteral("saved.txt"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Older, longer content checks that saving truncates. The read-back below must equal only
        // the new text.
        old.write("much longer older content that must be truncated\n");
    }
    QStringList asked;
    QWidget* askedParent = nullptr;
    // Captures by reference so the test can inspect the caption, proposed name, filter and parent
    // afterwards.
    Dialogs::get_save_file_name = [&](QWidget* parent, QString const& caption, QString const& proposed,
                                      QString const& filter) {
        asked << caption << proposed << filter;
        askedParent = parent;
        return path;
    };
    // A fixed header replaces the real one so the saved bytes are predictable.
    window->dialog->header_source = [] { return QStringLiteral("Tool version: 1.0\nSaved: now\n"); };
    QTest::mouseClick(window->dialog->saveButton, Qt::LeftButton);
    QCOMPARE(asked.size(), 3);
    QCOMPARE(asked[0], QStringLiteral("Save Log Output"));
    // The proposed name carries the date and time, so that saves do not overwrite each other.
    const QRegularExpression dated(QStringLiteral("^%1/logfile-\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.txt$")
                                       .arg(QRegularExpression::escape(QDir::homePath())));
    QVERIFY2(dated.match(asked[1]).hasMatch(), qPrintable(asked[1]));
    QCOMPARE(LogWindowDialog::proposed_file_name(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))),
             QDir::homePath() + QStringLiteral("/logfile-2026-03-04_05-06-07.txt"));
    QCOMPARE(asked[2], QStringLiteral("Text Files (*.txt);;All Files (*)"));
    QCOMPARE(askedParent, static_cast<QWidget*>(window->dialog));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The header, an empty line, then the log.
    QCOMPARE(saved.readAll(), QByteArray("Tool version: 1.0\nSaved: now\n\nfirst\nWarning: second"));
    QVERIFY(warnings.isEmpty());
}

void TestLogWindow::save_cancelled_does_nothing()
{
    window->outputMessage(QtInfoMsg, no_context, QStringLiteral("kept"));
    int asked = 0;
    Dialogs::get_save_file_name = [&](QWidget*, QString const&, QString const&, QString const&) {
        ++asked;
        return QString();
    };
    // The directory is shared between tests, so its listing is taken before the click rather than
    // assumed empty.
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    QTest::mouseClick(window->dialog->saveButton, Qt::LeftButton);
    QCOMPARE(asked, 1);
    QVERIFY(warnings.isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), before);
    QCOMPARE(shown(*window), QStringList(QStringLiteral("kept")));
}

void TestLogWindow::save_to_unwritable_file_shows_error()
{
    window->outputMessage(QtInfoMsg, no_context, QStringLiteral("kept"));
    // The subdirectory does not exist, so opening the file for writing fails.
    const QString path = dir.filePath(QStringLiteral("missing-dir/log.txt"));
    Dialogs::get_save_file_name = [&](QWidget*, QString const&, QString const&, QString const&) { return path; };
    QTest::mouseClick(window->dialog->saveButton, Qt::LeftButton);
    QCOMPARE(warnings,
             QStringList({QStringLiteral("Error"),
                          QStringLiteral("<nobr>File '%1'<br/>cannot be opened for writing.<br/><br/>The log output "
                                         "could <b>not</b> be saved!</nobr>")
                              .arg(path)}));
    // The failed save creates no file, and the log text stays as it was.
    QVERIFY(!QFile::exists(path));
    QCOMPARE(shown(*window), QStringList(QStringLiteral("kept")));
}

void TestLogWindow::escape_does_not_close_and_close_hides()
{
    LogWindowDialog* dialog = window->dialog;
    // With no main window given, the dialog is shown without being placed beside anything.
    window->toggle_visibility(nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QSignalSpy rejected(dialog, &QDialog::rejected);
    QTest::keyClick(dialog, Qt::Key_Escape);
    // Escape is sent to the dialog and to its text browser. Neither press hides the dialog or
    // emits rejected.
    QTest::keyClick(dialog->textBrowser, Qt::Key_Escape);
    QVERIFY(dialog->isVisible());
    QCOMPARE(rejected.count(), 0);

    // close() succeeds and only hides the dialog, so the next toggle shows the same dialog again.
    QVERIFY(dialog->close());
    QVERIFY(dialog->isHidden());
    window->toggle_visibility(nullptr);
    QVERIFY(dialog->isVisible());
}

void TestLogWindow::toggle_places_at_right_edge()
{
    QMainWindow main;
    main.setGeometry(100, 80, 300, 200);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    LogWindowDialog* dialog = window->dialog;
    const QRect screen = main.screen()->availableGeometry();

    // Beside the main window, tops level, on the screen (which here is too narrow for both
    // side by side: the table below has the places).
    window->toggle_visibility(&main);
    QVERIFY(dialog->isVisible());
    // The placement uses the screen's available geometry, which excludes areas such as panels, not
    // its full geometry.
    QCOMPARE(dialog->geometry(), log_dialog_place(main.geometry(), QSize(600, 400), screen));
    QCOMPARE(dialog->geometry().top(), main.geometry().top());
    QVERIFY(screen.contains(dialog->geometry()));
    // A second toggle while visible hides the dialog.
    window->toggle_visibility(&main);
    QVERIFY(dialog->isHidden());

    // Shown again after the main window moved: beside its new position.
    const QRect before = main.geometry();
    main.move(main.pos() - QPoint(60, 50));
    // Moving a shown window may complete asynchronously, hence QTRY_COMPARE before toggling again.
    QTRY_COMPARE(main.geometry().topLeft(), before.topLeft() - QPoint(60, 50));
    window->toggle_visibility(&main);
    // The dialog's top follows the moved main window: 50 px above its old top.
    QCOMPARE(dialog->geometry().top(), before.y() - 50);
    QVERIFY(screen.contains(dialog->geometry()));
}

void TestLogWindow::dialog_stays_on_the_screen_data()
{
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QRect>("expected");
    // The main window's right() is 10+665-1 = 674, and the dialog starts there. Its right edge is
    // 674+600-1 = 1273, which is within 1280.
    QTest::newRow("room on the right") << QRect(10, 50, 665, 517) << QRect(674, 50, 600, 400);
    // The dialog's right() is 101+600-1 = 700, the main window's left edge. A dialog on the right
    // at 1199 would leave the screen.
    QTest::newRow("room on the left") << QRect(700, 50, 500, 400) << QRect(101, 50, 600, 400);
    // The window centred on a 1280-wide screen: the dialog went to x = 973, 293 px off.
    QTest::newRow("centred, no room on either side") << QRect(307, 50, 665, 517) << QRect(680, 50, 600, 400);
    // x is 10+300-1 = 309. y is pulled up from 900 to 624 so that 624+400 reaches exactly the
    // bottom, 1024.
    QTest::newRow("low on the screen") << QRect(10, 900, 300, 100) << QRect(309, 624, 600, 400);
    // A top above the screen is clamped to 0.
    QTest::newRow("above the screen's top") << QRect(10, -40, 300, 100) << QRect(309, 0, 600, 400);
}

void TestLogWindow::dialog_stays_on_the_screen()
{
    QFETCH(QRect, main);
    QFETCH(QRect, expected);
    // A fixed screen makes these rows independent of the machine running the test.
    const QRect screen(0, 0, 1280, 1024);
    const QRect place = log_dialog_place(main, QSize(600, 400), screen);
    QCOMPARE(place, expected);
    QVERIFY(screen.contains(place));
}

QTEST_MAIN(TestLogWindow)
#include "tst_log_window.moc"
