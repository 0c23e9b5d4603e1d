// The single-instance lock: where it lives, what a second instance finds, and the lock files it cannot trust.
#include "files/instance_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Registers the enums so the data rows can carry them as QFETCH columns.
Q_DECLARE_METATYPE(InstanceLock::Outcome)
Q_DECLARE_METATYPE(InstanceLock::Doubt)

namespace {

// Bounds every wait on a helper process. The contention test allows four times this per taker.
constexpr int helper_timeout_ms = 30000;
// A user id that is not the one running the tests.
constexpr uid_t other_uid = 65534;
// A process id that no process has (above the kernel's largest).
const QByteArray dead_pid = "4194305\n";
// Lock takers that contend for one lock, and the rounds each one tries.
constexpr int contenders = 4;
constexpr int contention_rounds = 300;

// Runs the lock-holding helper and waits until it has the lock.
bool start_holder(QProcess& holder, QString const& path, char const* how)
{
    // HELPER_HOLD_LOCK names the helper program. It receives the lock path and a mode word:
    // "hold", "die" or "contend".
    holder.start(QStringLiteral(HELPER_HOLD_LOCK), {path, QString::fromLatin1(how)});
    if (!holder.waitForStarted(helper_timeout_ms))
        return false;
    // Waits until the helper prints a line or exits. If it exits first, readLine returns whatever
    // is left, possibly nothing, and the check below fails.
    while (!holder.canReadLine() && holder.state() == QProcess::Running)
        holder.waitForReadyRead(helper_timeout_ms);
    // Only a first line reading "taken" counts as holding the lock.
    return holder.readLine().trimmed() == "taken";
}

bool write_file(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    // Truncate ensures the lock file holds exactly the given bytes, for example nothing for the
    // "empty" setup.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

// dir_ lives for the whole run, and each case works in its own numbered subfolder. Lock files,
// helper processes and permission changes from one row therefore cannot reach the next.
class TestInstanceLock : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString case_dir_;

    // The lock folder is not made in init. Cases that need it create it themselves or let the lock
    // create it.
    QString folder() const { return case_dir_ + QStringLiteral("/lock-folder"); }
    QString lock_path() const { return folder() + QStringLiteral("/tool.lock"); }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void init()
    {
        // The static counter gives every case, and every data row of it, a new folder named 1, 2,
        // 3 and so on, because init runs before each row.
        static int count = 0;
        case_dir_ = dir_.filePath(QString::number(++count));
        QVERIFY(QDir().mkpath(case_dir_));
    }

    void default_path_data()
    {
        // The "DIR" in a row is replaced by the temporary directory's path before use.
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
        // The environment value is restored right after the call and before any QCOMPARE, because
        // a failing QCOMPARE returns from the function and would otherwise leave the change for
        // later cases.
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        runtime.replace(QStringLiteral("DIR"), dir_.path());
        if (runtime == QLatin1String("-"))
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        const QString path = InstanceLock::default_path();
        qputenv("XDG_RUNTIME_DIR", saved);
        // The lock goes directly inside the runtime folder only when that folder exists. Otherwise
        // it goes in a per-user folder under the temp path named with the real user id, so uid
        // 1000 gives a folder ending in -1000.
        if (in_runtime)
            QCOMPARE(path, runtime + QStringLiteral("/vantrel-upgrade-tool.lock"));
        else
            QCOMPARE(path, QDir::tempPath()
                               + QStringLiteral("/vantrel-upgrade-tool-%1/vantrel-upgrade-tool.lock").arg(::getuid()));
    }

    // What a tool finds where its lock should be: the outcome, why it cannot trust it, and
    // whom it names as the holder. "live holder" is a process that holds the lock and
    // has written its id; "held, no id yet" one that has taken it but not yet written it.
    void lock_files_data()
    {
        // setup is a word that the test function maps to how the folder and lock file are
        // prepared. needs_root marks rows that must give a file to another user.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<InstanceLock::Outcome>("outcome");
        QTest::addColumn<InstanceLock::Doubt>("doubt");
        QTest::addColumn<bool>("needs_root");

        using O = InstanceLock::Outcome;
        using D = InstanceLock::Doubt;
        QTest::newRow("no folder: made") << "none" << O::taken << D::none << false;
        QTest::newRow("no lock file") << "folder" << O::taken << D::none << false;
        QTest::newRow("empty lock file") << "empty" << O::taken << D::none << false;
        QTest::newRow("stale: its holder is dead") << "stale" << O::taken << D::none << false;
        QTest::newRow("a live process's id, but no lock") << "unlocked-live-id" << O::taken << D::none << false;
        QTest::newRow("live holder") << "live-holder" << O::held_elsewhere << D::none << false;
        QTest::newRow("held, no id yet") << "held-no-id" << O::held_elsewhere << D::none << false;
        QTest::newRow("held, a dead process's id") << "held-dead-id" << O::held_elsewhere << D::none << false;
        QTest::newRow("lock file is a symlink") << "file-symlink" << O::cannot_judge << D::symlink << false;
        QTest::newRow("folder is a symlink") << "folder-symlink" << O::cannot_judge << D::symlink << false;
        QTest::newRow("folder of another user") << "folder-foreign" << O::cannot_judge << D::foreign_owner << true;
        QTest::newRow("lock file of another user") << "file-foreign" << O::cannot_judge << D::foreign_owner << true;
        // Write access for the group or others makes a folder untrustworthy; 0777 and 0770 both
        // grant it. 0755 grants only read and search, so that row still takes the lock. A 0500
        // folder cannot be written by its owner.
        QTest::newRow("folder open to others") << "folder-0777" << O::cannot_judge << D::open_to_others << false;
        QTest::newRow("folder open to its group") << "folder-0770" << O::cannot_judge << D::open_to_others << false;
        QTest::newRow("read-only folder") << "folder-0500" << O::cannot_judge << D::unwritable << false;
        QTest::newRow("folder readable by others: fine") << "folder-0755" << O::taken << D::none << false;
        QTest::newRow("lock file is a folder") << "file-folder" << O::cannot_judge << D::unwritable << false;
        QTest::newRow("no parent folder") << "no-parent" << O::cannot_judge << D::unwritable << false;
    }

    void lock_files()
    {
        QFETCH(QString, setup);
        QFETCH(InstanceLock::Outcome, outcome);
        QFETCH(InstanceLock::Doubt, doubt);
        QFETCH(bool, needs_root);
        // chown to another user id needs root, so these rows are skipped otherwise.
        if (needs_root && ::geteuid() != 0)
            QSKIP("Giving a file to another user needs root: run this test as root to cover it");

        QString path = lock_path();
        // Every setup except "none" first makes the folder with mode 0700; "none" leaves it for
        // the lock to create.
        if (setup != QLatin1String("none"))
            QCOMPARE(::mkdir(QFile::encodeName(folder()).constData(), 0700), 0);
        QProcess holder;
        int held_fd = -1;
        // This stays 0 for held rows that have no readable live id, and 0 is compared below as "no
        // holder named".
        qint64 expected_holder = 0;
        if (setup == QLatin1String("empty")) {
            QVERIFY(write_file(path, {}));
        } else if (setup == QLatin1String("stale")) {
            QVERIFY(write_file(path, dead_pid));
        } else if (setup == QLatin1String("unlocked-live-id")) {
            QVERIFY(write_file(path, QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
        } else if (setup == QLatin1String("live-holder")) {
            QVERIFY(start_holder(holder, path, "hold"));
            expected_holder = holder.processId();
        } else if (setup == QLatin1String("held-no-id") || setup == QLatin1String("held-dead-id")) {
            // An flock on an open file of its own conflicts with every other, in this process too.
            held_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            QVERIFY(held_fd >= 0);
            QCOMPARE(::flock(held_fd, LOCK_EX | LOCK_NB), 0);
            if (setup == QLatin1String("held-dead-id"))
                QCOMPARE(::write(held_fd, dead_pid.constData(), std::size_t(dead_pid.size())), ssize_t(dead_pid.size()));
        } else if (setup == QLatin1String("file-symlink")) {
            QVERIFY(QFile::link(case_dir_ + QStringLiteral("/elsewhere"), path));
        } else if (setup == QLatin1String("folder-symlink")) {
            QVERIFY(QDir().rmdir(folder()));
            QVERIFY(QDir().mkdir(case_dir_ + QStringLiteral("/real-folder")));
            QVERIFY(QFile::link(case_dir_ + QStringLiteral("/real-folder"), folder()));
        } else if (setup == QLatin1String("folder-foreign")) {
            QCOMPARE(::chown(QFile::encodeName(folder()).constData(), other_uid, gid_t(-1)), 0);
        } else if (setup == QLatin1String("file-foreign")) {
            QVERIFY(write_file(path, {}));
            QCOMPARE(::chown(QFile::encodeName(path).constData(), other_uid, gid_t(-1)), 0);
        } else if (setup.startsWith(QLatin1String("folder-0"))) {
            // For example "folder-0777".mid(7) is "0777", which parsed in base 8 gives mode 0777;
            // the 0770, 0500 and 0755 rows work the same way.
            QCOMPARE(::chmod(QFile::encodeName(folder()).constData(), mode_t(setup.mid(7).toUInt(nullptr, 8))), 0);
        } else if (setup == QLatin1String("file-folder")) {
            QVERIFY(QDir().mkdir(path));
        } else if (setup == QLatin1String("no-parent")) {
            // Neither the lock folder nor its parent exists, so nothing can be created there.
            path = case_dir_ + QStringLiteral("/missing/lock-folder/tool.lock");
        }

        // The probe that takes nothing agrees with the outcome.
        const std::optional<qint64> probed = InstanceLock::live_holder(path);
        InstanceLock lock(path);
        const InstanceLock::Outcome found = lock.try_take();
        QCOMPARE(found, outcome);
        QCOMPARE(lock.doubt(), doubt);
        // Error text is present exactly when the outcome is cannot_judge.
        QCOMPARE(lock.error().isEmpty(), outcome != InstanceLock::Outcome::cannot_judge);
        if (outcome == InstanceLock::Outcome::held_elsewhere) {
            // Never "process 0" nor a dead process: an id that cannot be read is none.
            QCOMPARE(lock.holder(), expected_holder);
            QVERIFY(probed.has_value());
            QCOMPARE(*probed, expected_holder);
        } else {
            QVERIFY(!probed.has_value());
        }
        if (outcome == InstanceLock::Outcome::taken) {
            // Its own id is written for others to name it, and another taker finds it held.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The file holds exactly this process's id followed by a newline.
            QCOMPARE(file.readAll(), QByteArray::number(QCoreApplication::applicationPid()) + '\n');
            QCOMPARE(InstanceLock::live_holder(path), std::optional<qint64>(QCoreApplication::applicationPid()));
            InstanceLock second(path);
            // A second lock object in the same process must still find the lock held.
            QCOMPARE(second.try_take(), InstanceLock::Outcome::held_elsewhere);
            struct stat folder_stat = {};
            // lstat does not follow a symlink, so this checks the folder itself. It must be owned
            // by the effective user and carry no group or other write bit.
            QCOMPARE(::lstat(QFile::encodeName(QFileInfo(path).path()).constData(), &folder_stat), 0);
            QCOMPARE(folder_stat.st_uid, ::geteuid());
            QCOMPARE(folder_stat.st_mode & (S_IWGRP | S_IWOTH), mode_t(0));
        }
        // Closing the descriptor lets go of the flock taken for the held rows.
        if (held_fd >= 0)
            ::close(held_fd);
        if (holder.state() == QProcess::Running) {
            // The holder is told to finish by closing its input, then the test waits for it to
            // exit.
            holder.closeWriteChannel();
            QVERIFY(holder.waitForFinished(helper_timeout_ms));
        }
    }

    // When the lock goes out of scope its file is removed and no holder is reported afterwards.
    void free_lock_is_taken_and_released()
    {
        {
            InstanceLock lock(lock_path());
            QCOMPARE(lock.try_take(), InstanceLock::Outcome::taken);
        }
        QVERIFY(!QFile::exists(lock_path()));
        QVERIFY(!InstanceLock::live_holder(lock_path()).has_value());
    }

    // Once a holder ends normally, the same lock object can try again and take the lock.
    void lock_of_a_live_instance_is_taken_once_it_ends()
    {
        QProcess holder;
        QVERIFY(start_holder(holder, lock_path(), "hold"));
        InstanceLock lock(lock_path());
        QCOMPARE(lock.try_take(), InstanceLock::Outcome::held_elsewhere);
        QCOMPARE(lock.holder(), holder.processId());
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(helper_timeout_ms));
        QCOMPARE(holder.exitCode(), 0);
        // Released when the holder ended.
        QCOMPARE(lock.try_take(), InstanceLock::Outcome::taken);
    }

    // In "die" mode the helper crashes after taking the lock, leaving its file and id behind.
    void lock_of_a_killed_instance_is_taken_over()
    {
        QProcess holder;
        QVERIFY(start_holder(holder, lock_path(), "die"));
        QVERIFY(holder.waitForFinished(helper_timeout_ms));
        QCOMPARE(holder.exitStatus(), QProcess::CrashExit);
        // Its file is left behind, with its id in it; the kernel has let the lock go.
        QVERIFY(QFile::exists(lock_path()));
        QVERIFY(!InstanceLock::live_holder(lock_path()).has_value());
        InstanceLock lock(lock_path());
        QCOMPARE(lock.try_take(), InstanceLock::Outcome::taken);
    }

    // Tools that start and end at once, over and over: never two hold the lock together,
    // also while one gives it up (and removes its file) as another opens it.
    void contenders_never_hold_it_together()
    {
        // The folder is made up front so that all takers start with it already present.
        QVERIFY(QDir().mkdir(folder()));
        QList<QProcess*> takers;
        for (int i = 0; i < contenders; ++i) {
            // Each taker is parented to the test object and deleted once its output has been read.
            auto* taker = new QProcess(this);
            taker->start(QStringLiteral(HELPER_HOLD_LOCK),
                         {lock_path(), QStringLiteral("contend"), QString::number(contention_rounds)});
            takers << taker;
        }
        int taken = 0;
        for (QProcess* taker : takers) {
            QVERIFY(taker->waitForFinished(helper_timeout_ms * 4));
            const QByteArray said = taker->readAllStandardOutput().trimmed();
            QVERIFY2(taker->exitCode() == 0, said.constData());
            QVERIFY2(said.startsWith("taken "), said.constData());
            // The helper's last output is "taken N"; mid(6) skips the six-character prefix, so
            // "taken 42" adds 42.
            taken += said.mid(6).toInt();
            delete taker;
        }
        // At least one round must have won across all takers. Each helper's exit code 0 and its
        // "taken " line are what it reports back.
        QVERIFY(taken > 0);
    }
};

QTEST_GUILESS_MAIN(TestInstanceLock)
#include "test_instance_lock.moc"
