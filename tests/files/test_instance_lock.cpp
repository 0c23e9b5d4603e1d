// The single-instance lock: where it lives, and what a second instance finds.
#include "files/instance_lock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

constexpr int helper_timeout_ms = 30000;

// Runs the lock-holding helper and waits until it has the lock.
bool start_holder(QProcess& holder, QString const& path, char const* how)
{
    holder.start(QStringLiteral(HELPER_HOLD_LOCK), {path, QString::fromLatin1(how)});
    if (!holder.waitForStarted(helper_timeout_ms))
        return false;
    while (!holder.canReadLine() && holder.state() == QProcess::Running)
        holder.waitForReadyRead(helper_timeout_ms);
    return holder.readLine().trimmed() == "taken";
}

} // namespace

class TestInstanceLock : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QString lock_path() const { return dir_.filePath(QStringLiteral("tool.lock")); }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void cleanup() { QFile::remove(lock_path()); }

    void default_path_data()
    {
        QTest::addColumn<QString>("runtime"); // "-": unset
        QTest::addColumn<bool>("in_runtime");
        QTest::newRow("runtime folder") << "DIR" << true;
        QTest::newRow("runtime folder missing") << "DIR/missing" << false;
        QTest::newRow("unset") << "-" << false;
    }

    void default_path()
    {
        QFETCH(QString, runtime);
        QFETCH(bool, in_runtime);
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        runtime.replace(QStringLiteral("DIR"), dir_.path());
        if (runtime == QLatin1String("-"))
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        const QString path = InstanceLock::default_path();
        qputenv("XDG_RUNTIME_DIR", saved);
        if (in_runtime)
            QCOMPARE(path, runtime + QStringLiteral("/vantrel-upgrade-tool.lock"));
        else
            QCOMPARE(path, QDir::tempPath() + QStringLiteral("/vantrel-upgrade-tool-%1.lock").arg(::getuid()));
    }

    void free_lock_is_taken_and_released()
    {
        {
            InstanceLock lock(lock_path());
            QCOMPARE(lock.try_take(), InstanceLock::Outcome::taken);
            QCOMPARE(InstanceLock::live_holder(lock_path()), qint64(QCoreApplication::applicationPid()));
        }
        QVERIFY(!QFile::exists(lock_path()));
        QCOMPARE(InstanceLock::live_holder(lock_path()), qint64(0));
    }

    void lock_of_a_live_instance_is_not_taken()
    {
        QProcess holder;
        QVERIFY(start_holder(holder, lock_path(), "hold"));
        QCOMPARE(InstanceLock::live_holder(lock_path()), holder.processId());
        InstanceLock lock(lock_path());
        QCOMPARE(lock.try_take(), InstanceLock::Outcome::held_elsewhere);
        QCOMPARE(lock.holder(), holder.processId());
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(helper_timeout_ms));
        QCOMPARE(holder.exitCode(), 0);
        // Released when the holder ended.
        QCOMPARE(lock.try_take(), InstanceLock::Outcome::taken);
    }

    void lock_of_a_dead_instance_is_taken_over()
    {
        QProcess holder;
        QVERIFY(start_holder(holder, lock_path(), "die"));
        QVERIFY(holder.waitForFinished(helper_timeout_ms));
        QCOMPARE(holder.exitStatus(), QProcess::CrashExit);
        QVERIFY(QFile::exists(lock_path()));
        QCOMPARE(InstanceLock::live_holder(lock_path()), qint64(0));
        InstanceLock lock(lock_path());
        QCOMPARE(lock.try_take(), InstanceLock::Outcome::taken);
    }

    void lock_that_cannot_be_made_is_unavailable()
    {
        InstanceLock lock(dir_.filePath(QStringLiteral("missing/tool.lock")));
        QCOMPARE(lock.try_take(), InstanceLock::Outcome::unavailable);
        QVERIFY(!lock.error().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestInstanceLock)
#include "test_instance_lock.moc"
