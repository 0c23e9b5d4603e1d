// The one start-up both front ends share: what it makes, each typed failure, and what it leaves behind.
#include "files/instance_lock.h"
#include "sm/engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

// Registering StartFailure as a metatype lets it be used as a QTest data column and read with
// QFETCH.
Q_DECLARE_METATYPE(StartFailure)

namespace {

// Bound on a helper taking its lock; not a speed figure.
constexpr int helper_timeout_ms = 20000;

bool write_file(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    // The write succeeds only if the file opens and every byte is written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestEngine : public QObject {
    Q_OBJECT

    QTemporaryDir scratch_;

    QString folder(QString const& name) const
    {
        // The result of mkpath is not checked. A failure would show up later, in the test that
        // uses the path.
        QDir(scratch_.path()).mkpath(name);
        return scratch_.filePath(name);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(scratch_.isValid());
        // The lock, the working directories and the simulated devices are the test's own.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder(QStringLiteral("runtime"))));
        qputenv("VANTREL_SIMULATOR_STATE_DIR", QFile::encodeName(folder(QStringLiteral("state"))));
    }

    // Each failure of the start-up, and the step that finds it.
    void failures_data()
    {
        // `case_` picks the setup. `at_claim` and `at_prepare` are the failures expected from each
        // step, and a case that fails its claim never reaches prepare, so its `at_prepare` stays
        // none.
        QTest::addColumn<QString>("case_");
        QTest::addColumn<StartFailure>("at_claim");
        QTest::addColumn<StartFailure>("at_prepare");
        QTest::newRow("simulated, all well") << "simulated" << StartFailure::none << StartFailure::none;
        QTest::newRow("the carried dfu-util, all well") << "real" << StartFailure::none << StartFailure::none;
        QTest::newRow("another instance holds the lock") << "locked" << StartFailure::already_running << StartFailure::none;
        QTest::newRow("a carried image without an info block")
            << "no info block" << StartFailure::carried_image_invalid << StartFailure::none;
        QTest::newRow("no working directory") << "no tmp" << StartFailure::none << StartFailure::no_working_directory;
        QTest::newRow("the simulator does not run")
            << "no simulator" << StartFailure::none << StartFailure::simulator_does_not_run;
    }

    void failures()
    {
        QFETCH(QString, case_);
        QFETCH(StartFailure, at_claim);
        QFETCH(StartFailure, at_prepare);

        // Each case gets its own temporary folder, with spaces made dashes: "no tmp" gives
        // "tmp-no-tmp".
        const QString tmp = folder(QStringLiteral("tmp-") + QString(case_).replace(QLatin1Char(' '), QLatin1Char('-')));
        // Under "no tmp", TMPDIR points at /proc, and the data expects prepare to fail there with
        // no_working_directory.
        qputenv("TMPDIR", case_ == QLatin1String("no tmp") ? QByteArray("/proc") : QFile::encodeName(tmp));
        // Other cases unset the simulator directory, so a setting from the "no simulator" row does
        // not carry over to the rows after it.
        if (case_ == QLatin1String("no simulator"))
            qputenv("VANTREL_SIMULATOR_DIR", QFile::encodeName(folder(QStringLiteral("empty"))));
        else
            qunsetenv("VANTREL_SIMULATOR_DIR");

        QProcess holder;
        if (case_ == QLatin1String("locked")) {
            holder.start(QStringLiteral(HELPER_HOLD_LOCK), {InstanceLock::default_path(), QStringLiteral("hold")});
            // The test waits for the helper to print "taken", so the lock is surely held before
            // the engine tries to claim it.
            QVERIFY(holder.waitForReadyRead(helper_timeout_ms));
            QCOMPARE(holder.readLine().trimmed(), QByteArray("taken"));
        }

        EngineOptions options;
        options.use_simulator = case_ != QLatin1String("real");
        if (case_ == QLatin1String("no info block")) {
            options.carried_image = scratch_.filePath(QStringLiteral("blank.bin"));
            // A carried image of 4096 bytes all 0xff, which the claim is expected to reject as
            // carried_image_invalid.
            QVERIFY(write_file(options.carried_image, QByteArray(4096, '\xff')));
        }
        QString working_dir;
        {
            // The engine lives only in this block, so the checks after it see what its destruction
            // leaves behind.
            Engine engine(options);
            const StartProblem claimed = engine.claim();
            QCOMPARE(claimed.failure, at_claim);
            if (at_claim == StartFailure::already_running)
                QCOMPARE(claimed.other_instance, holder.processId());
            // A StartProblem tests true when a step failed; only a successful claim goes on to
            // prepare.
            if (claimed) {
                // A start-up that failed its claim makes no working directory.
                QCOMPARE(QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
            } else {
                QVERIFY(engine.carried().valid);
                QCOMPARE(engine.identity().product, engine.carried().product.type);
                const StartProblem prepared = engine.prepare();
                QCOMPARE(prepared.failure, at_prepare);
                // The path is kept even when prepare fails, so the check after the block can show
                // that any directory made is gone.
                working_dir = engine.working_dir();
                if (!prepared) {
                    QVERIFY(QFileInfo(working_dir).isDir());
                    struct stat st {};
                    QCOMPARE(::stat(QFile::encodeName(working_dir).constData(), &st), 0);
                    // The working directory must be private to the user, with exactly mode 0700
                    // and no other permission bits.
                    QCOMPARE(int(st.st_mode & 07777), 0700);
                    QVERIFY(QFileInfo(engine.image().image).isFile());
                    // The read-back file lies inside the working directory, so it is removed along
                    // with it.
                    QCOMPARE(QFileInfo(engine.image().read_back).absolutePath(), working_dir);
                }
            }
        }
        // The engine is gone: its working directory with it, and its lock is free again.
        if (!working_dir.isEmpty())
            QVERIFY(!QFileInfo::exists(working_dir));
        if (case_ == QLatin1String("locked")) {
            holder.closeWriteChannel();
            // The helper must have finished before the lock is checked, so the check below sees a
            // lock that no process holds.
            QVERIFY(holder.waitForFinished(helper_timeout_ms));
        }
        InstanceLock again(InstanceLock::default_path());
        // In every case, the locked one included, a fresh lock must be taken once the engine and
        // the helper are gone.
        QCOMPARE(again.try_take(), InstanceLock::Outcome::taken);
    }
};

QTEST_GUILESS_MAIN(TestEngine)
#include "test_engine.moc"
