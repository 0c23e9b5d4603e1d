// Runs the current row of a test again in a child process, for cases that change the whole process.
#include "child_row.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

namespace ChildRow {

bool in_child(char const* variable)
{
    return !qEnvironmentVariableIsEmpty(variable);
}

void run(char const* variable, int timeout_ms)
{
    const QString row = QLatin1String(QTest::currentTestFunction()) + QLatin1Char(':')
        + QLatin1String(QTest::currentDataTag());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(variable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {row});
    QVERIFY(child.waitForFinished(timeout_ms));
    const QByteArray output = child.readAll();
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        qWarning().noquote() << output;
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    // The row ran, and passed: a tag the child does not know runs nothing.
    const QByteArray passed = "::" + QByteArray(QTest::currentTestFunction()) + '(' + QTest::currentDataTag() + ')';
    bool found = false;
    for (QByteArray const& line : output.split('\n'))
        found = found || (line.startsWith("PASS   : ") && line.endsWith(passed));
    QVERIFY2(found, output.constData());
}

} // namespace ChildRow
