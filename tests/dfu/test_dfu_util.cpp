// The carried dfu-util, extracted with its library into the working directory, and the
// execution test that checks it runs and answers as expected.
#include "dfu/command.h"
#include "dfu/device_text.h"
#include "dfu/dfu_util.h"
#include "dfu/dfu_util_link.h"
#include "files/files.h"
#include "files/support_misc.h"
#include "files/working_directory.h"
#include "log_capture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Status is "ok" or "bad", and the output part is either "as expected" or the escaped output, as
// the rows below use it.
QString verdict_line(QString const& status, QString const& output_part)
{
    return QStringLiteral("Result of execution test: status was %1 and output: \"%2\"").arg(status, output_part);
}

// A child's output in the log: its control characters escaped, its lines kept.
QString escaped(QString const& text)
{
    // Lets expected log lines escape output exactly as shown_device_lines does, so the rows need
    // not spell out escapes by hand.
    return DFU::shown_device_lines(text);
}

} // namespace

class TestDfuUtil : public QObject {
    Q_OBJECT

    Files::WorkingDirectory working_directory_;

private slots:
    void initTestCase()
    {
        QVERIFY(working_directory_.isValid());
        // Both resources must be extracted before the executable bit is set and before any test
        // runs or inspects the program.
        QVERIFY(Files::extract_resources(working_directory_, {Files::dfu_util, Files::libusb}, true));
        QVERIFY(support_misc::mark_file_executable(DFU::dfu_util::full_path(working_directory_.path())));
    }

    void names_of_the_executable()
    {
        QCOMPARE(DFU::dfu_util::basename(), QStringLiteral("dfu-util"));
        // full_path joins the folder and the basename with a single slash, whatever the folder.
        QCOMPARE(DFU::dfu_util::full_path(working_directory_.path()),
                 working_directory_.path() + QStringLiteral("/dfu-util"));
        QCOMPARE(DFU::dfu_util::full_path(QStringLiteral("/some/folder")), QStringLiteral("/some/folder/dfu-util"));
    }

    // The link of the product: the carried program started from the working directory.
    void carried_program_passes_from_the_working_directory()
    {
        // Both constructor arguments are the working directory here; other tests pass an empty
        // string first and replace the command instead.
        DFU::DfuUtilLink link(working_directory_.path(), working_directory_.path());
        LogCapture log;
        const bool passed = link.execution_test();

        QVERIFY(passed);
        // The exact two lines are required: the start line quoting the full path and the -V
        // argument, then the verdict.
        QCOMPARE(log.lines(),
                 (QStringList{QStringLiteral("Start  \"%1\" (\"-V\")")
                                  .arg(DFU::dfu_util::full_path(working_directory_.path())),
                              verdict_line(QStringLiteral("ok"), QStringLiteral("as expected"))}));
    }

    // A program that answers -V with other words, or fails, does not pass.
    void other_program_fails_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("logged");
        // The rows pass an exit code and then the text to print; exit 0 with other words is logged
        // as "ok", yet the test still fails.
        QTest::newRow("other words") << HELPER_EXIT_WITH << QStringList{"0", "dfu-util 0.9"}
                                     << verdict_line("ok", "dfu-util 0.9");
        // Status and output are judged separately, and both must hold: expected words with exit 1
        // are logged as "bad" with "as expected".
        QTest::newRow("expected words, failed")
            << HELPER_EXIT_WITH << QStringList{"1", DFU::dfu_util::expected_output_of_execution_test}
            << verdict_line("bad", "as expected");
    }

    void other_program_fails()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QFETCH(QString, logged);
        DFU::DfuUtilLink link(QString(), working_directory_.path());
        // Replacing the version command makes execution_test run the helper instead of dfu-util.
        link.commands()[DFU::version] = {program, args};
        LogCapture log;
        QVERIFY(!link.execution_test());
        // Only containment is checked, because a start line precedes the verdict.
        QVERIFY2(log.lines().contains(logged), qPrintable(log.lines().join('\n')));
    }

    // The extracted program must load the library extracted beside it, not one of the system.
    void library_resolves_beside_the_program()
    {
        QProcess ldd;
        ldd.start(QStringLiteral("ldd"), {DFU::dfu_util::full_path(working_directory_.path())});
        // A timeout of -1 waits without limit for ldd to finish.
        QVERIFY(ldd.waitForFinished(-1));
        QCOMPARE(ldd.exitCode(), 0);
        const QString listing = QString::fromLocal8Bit(ldd.readAllStandardOutput());
        // MultilineOption lets ^ match at each line of the listing; group 1 captures the path the
        // library resolves to.
        const QRegularExpression line(QStringLiteral("^\\s*libusb-1\\.0\\.so\\.0 => (\\S+)"),
                                      QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = line.match(listing);
        QVERIFY2(match.hasMatch(), qPrintable(listing));
        // The resolved path must lie in the working directory, proving the library extracted
        // beside the program is the one that loads.
        QCOMPARE(match.captured(1), working_directory_.path_of(QStringLiteral("libusb-1.0.so.0")));
    }

    void verdict_data()
    {
        const QString expected = DFU::dfu_util::expected_output_of_execution_test;
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<QString>("logged");

        QTest::newRow("exact") << 0 << expected << true << verdict_line("ok", "as expected");
        // Comparison is exact: one trailing newline more fails, and the whole output is then
        // logged escaped.
        QTest::newRow("one character more") << 0 << expected + "\n" << false
                                            << verdict_line("ok", escaped(expected + "\n"));
        // chopped(1) drops the final newline that the expected text ends with, so a shorter output
        // fails too.
        QTest::newRow("final empty line missing") << 0 << expected.chopped(1) << false
                                                  << verdict_line("ok", escaped(expected.chopped(1)));
        QTest::newRow("other case") << 0 << expected.toUpper() << false
                                    << verdict_line("ok", escaped(expected.toUpper()));
        // Line endings are not normalized, so CRLF output fails and its carriage returns appear
        // escaped in the log.
        QTest::newRow("carriage returns are not removed here")
            << 0 << QString(expected).replace("\n", "\r\n") << false
            << verdict_line("ok", escaped(QString(expected).replace("\n", "\r\n")));
        // A non-zero exit fails even with matching text, whose output part is still logged as "as
        // expected".
        QTest::newRow("non-zero exit, text as expected") << 74 << expected << false
                                                        << verdict_line("bad", "as expected");
        // A crash is passed as exit code -1 with empty output, and the output part is then empty.
        QTest::newRow("crash, no output") << -1 << QString() << false << verdict_line("bad", "");
    }

    void verdict()
    {
        QFETCH(int, exit_code);
        QFETCH(QString, output);
        QFETCH(bool, passes);
        QFETCH(QString, logged);

        LogCapture log;
        // Each call must log exactly one line, whatever the verdict.
        QCOMPARE(DFU::dfu_util::execution_test_passes(exit_code, output,
                                                      DFU::dfu_util::expected_output_of_execution_test),
                 passes);
        QCOMPARE(log.lines(), QStringList{logged});
    }
};

QTEST_GUILESS_MAIN(TestDfuUtil)
#include "test_dfu_util.moc"
