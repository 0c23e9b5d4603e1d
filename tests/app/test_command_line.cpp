// The command-line switches: which options select the simulator and the log window, and what is logged.
#include "version.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>

// Runs the helper program as a child process, so that a parser that ends the process, or prints
// version or help, ends only the child and leaves the test running.
class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void parse_arguments_data();
    void parse_arguments();
    void answers_data();
    void answers();
};

void TestCommandLine::parse_arguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Each row gives the child's arguments and what the child must print; the third column holds
    // the exact debug line it must write to standard error.
    QTest::addColumn<QString>("result"); // printed switches; empty: the program ends in the parser
    QTest::addColumn<QString>("logged");

    const QString none = "Initial value of 'simulator::use'=false, isSet('-s')=false, isSet('-S')=false";
    const QString s = "Initial value of 'simulator::use'=false, isSet('-s')=true, isSet('-S')=false";
    const QString both = "Initial value of 'simulator::use'=false, isSet('-s')=true, isSet('-S')=true";
    const QString off = "simulator::use=false use_log_window=false";
    const QString sim = "simulator::use=true use_log_window=false";

    QTest::newRow("none") << QStringList() << off << none;
    QTest::newRow("-s") << QStringList{"-s"} << sim << s;
    QTest::newRow("--use-simulator") << QStringList{"--use-simulator"} << sim << s;
    QTest::newRow("-S") << QStringList{"-S"} << off
                        << "Initial value of 'simulator::use'=false, isSet('-s')=false, isSet('-S')=true";
    // When both the on and off switches are given, the simulator stays off in either order, while
    // both switches still show as set.
    QTest::newRow("-s -S") << QStringList{"-s", "-S"} << off << both;
    QTest::newRow("-S -s") << QStringList{"-S", "-s"} << off << both;
    QTest::newRow("--no-use-simulator --use-simulator")
        << QStringList{"--no-use-simulator", "--use-simulator"} << off << both;
    QTest::newRow("-l") << QStringList{"-l"} << "simulator::use=false use_log_window=true" << none;
    // Short options can be combined: "-sl" turns on both the simulator and the log window.
    QTest::newRow("-sl") << QStringList{"-sl"} << "simulator::use=true use_log_window=true" << s;
    QTest::newRow("positional arguments ignored") << QStringList{"-s", "firmware.bin"} << sim << s;
    // An unknown switch makes the parser end the child before anything is printed or logged, so
    // both expected columns stay empty.
    QTest::newRow("unknown option") << QStringList{"-s", "--frobnicate"} << QString() << QString();
}

void TestCommandLine::parse_arguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, result);
    QFETCH(QString, logged);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Debug output must be on for the parser's debug line to reach standard error at all.
    environment.insert("QT_LOGGING_RULES", "*.debug=true");
    // With only the message in the pattern, a logged line has no prefix, so it can be matched line
    // for line.
    environment.insert("QT_MESSAGE_PATTERN", "%{message}");
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(PARSE_ARGUMENTS_CHILD, arguments);
    QVERIFY(child.waitForFinished(-1));
    const QString out = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    // Splitting into lines makes the later contains() check need a whole line to match, not just
    // part of one.
    const QStringList err = QString::fromUtf8(child.readAllStandardError()).split('\n');

    if (result.isEmpty()) {
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        // A normal exit with a non-zero code tells the parser's refusal apart from a crash.
        QVERIFY(child.exitCode() != 0);
        QCOMPARE(out, QString());
        return;
    }
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(out, result);
    // On a failed match, all of standard error is printed to show what was logged instead.
    QVERIFY2(err.contains(logged), qPrintable(err.join('\n')));
}

void TestCommandLine::answers_data()
{
    // Version output is the program name, a space, the version and a newline.
    const QString version = QStringLiteral("parse_arguments_child " VANTREL_VERSION "\n");
    QTest::addColumn<QStringList>("arguments");
    // The whole of standard output, or its start when it ends in "…".
    QTest::addColumn<QString>("printed");
    QTest::newRow("--version") << QStringList{"--version"} << version;
    QTest::newRow("-v") << QStringList{"-v"} << version;
    QTest::newRow("-v after a switch") << QStringList{"-s", "-v"} << version;
    QTest::newRow("--help") << QStringList{"--help"} << QStringLiteral("Usage: …");
    QTest::newRow("-h after a switch") << QStringList{"-l", "-h"} << QStringLiteral("Usage: …");
}

// The version or the help is printed on standard output and the process ends with
// success before any switch is applied or logged.
void TestCommandLine::answers()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, printed);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_LOGGING_RULES", "*.debug=true");
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(PARSE_ARGUMENTS_CHILD, arguments);
    QVERIFY(child.waitForFinished(-1));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    // chopped(1) drops the trailing "…", so only the text before it must start the output.
    if (printed.endsWith(QStringLiteral("…")))
        QVERIFY2(out.startsWith(printed.chopped(1)), qPrintable(out));
    else
        QCOMPARE(out, printed);
    // Debug logging is on here, so a missing "Initial value" line shows that no switch was logged.
    QVERIFY(!child.readAllStandardError().contains("Initial value"));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
