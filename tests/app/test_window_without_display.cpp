// The window's program started where there is no display: --help, --version and a wrong option are
// answered, a start fails saying what to use instead, and no working directory is left behind.
#include "version.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestWindowWithoutDisplay : public QObject {
    Q_OBJECT

private slots:
    void start_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("succeeds");
        // Standard output, or standard error for a failure, contains this.
        QTest::addColumn<QString>("said");
        QTest::newRow("--help") << QStringList{"--help"} << true << "Usage: ";
        QTest::newRow("-h with a switch") << QStringList{"-s", "-h"} << true << "vantrel-upgrade-cli";
        QTest::newRow("--version") << QStringList{"--version"} << true << "vantrel-upgrade-tool " VANTREL_VERSION "\n";
        QTest::newRow("an unknown option") << QStringList{"--frobnicate"} << false << "Unknown option 'frobnicate'";
        QTest::newRow("the window") << QStringList{"-s"} << false << "use vantrel-upgrade-cli";
    }

    void start()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, succeeds);
        QFETCH(QString, said);

        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        // The single-instance lock of this run alone: a tool the developer has open, or
        // another test's, is none of its business.
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // The platform a desktop session would use, here without its display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("TMPDIR"), tmp.path());
        env.insert(QStringLiteral("HOME"), tmp.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        QProcess tool;
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(UPGRADE_TOOL), arguments);
        QVERIFY(tool.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(tool.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(tool.readAllStandardError());
        if (succeeds) {
            QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
            QCOMPARE(tool.exitCode(), 0);
            QVERIFY2(out.contains(said), qPrintable(out));
        } else {
            QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
            QCOMPARE(tool.exitCode(), 1);
            QVERIFY2(err.contains(said), qPrintable(err));
        }
        QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestWindowWithoutDisplay)
#include "test_window_without_display.moc"
