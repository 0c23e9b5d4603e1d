// The working directory: made private in the temporary folder, gone with its owner, and gone at a sudden end while it exists.
#include "files/termination_signals.h"
#include "files/working_directory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

namespace {

int mode_of(QString const& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

bool write_file(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Puts a few files into `directory`, as the tool's work leaves there.
bool fill(QString const& directory)
{
    for (char const* name : {"dfu-util", "firmware.bin", "uploaded_OTP.bin"})
        if (!write_file(directory + QLatin1Char('/') + QLatin1String(name), "bytes"))
            return false;
    return true;
}

} // namespace

class TestWorkingDirectory : public QObject {
    Q_OBJECT

    QTemporaryDir scratch_;
    QByteArray saved_tmpdir_;

private slots:
    void initTestCase()
    {
        QVERIFY(scratch_.isValid());
        saved_tmpdir_ = qgetenv("TMPDIR");
    }

    // Every case makes its directories in a folder of its own, named by TMPDIR.
    void init() { qputenv("TMPDIR", QFile::encodeName(scratch_.path())); }

    void cleanup()
    {
        if (saved_tmpdir_.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", saved_tmpdir_);
    }

    void made_private_in_the_temporary_folder()
    {
        Files::WorkingDirectory directory;
        QVERIFY2(directory.isValid(), qPrintable(directory.errorString()));
        const QString path = directory.path();
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(
            QRegularExpression::escape(scratch_.path() + "/upgrade_") + QStringLiteral("[A-Za-z0-9]{6}")));
        QVERIFY2(pattern.match(path).hasMatch(), qPrintable(path));
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(mode_of(path), 0700);
        QCOMPARE(directory.path_of(QStringLiteral("x.bin")), path + QStringLiteral("/x.bin"));
    }

    void removed_with_its_files_by_its_owner()
    {
        QString path;
        {
            Files::WorkingDirectory directory;
            QVERIFY(directory.isValid());
            path = directory.path();
            QVERIFY(fill(path));
        }
        QVERIFY(!QFileInfo::exists(path));
    }

    // A program that must end at once from a signal handler removes the directory that
    // exists, with its files, although its owner never ends.
    void removed_at_a_sudden_end_while_it_exists()
    {
        Files::WorkingDirectory directory;
        QVERIFY(directory.isValid());
        QVERIFY(fill(directory.path()));
        end_at_once_removing_working_directory();
        QVERIFY(!QFileInfo::exists(directory.path()));
    }

    // Once its owner has removed it, the path may name someone else's folder: a sudden
    // end from then on leaves that alone.
    void a_sudden_end_after_its_owner_leaves_the_path_alone()
    {
        QString path;
        {
            Files::WorkingDirectory directory;
            QVERIFY(directory.isValid());
            path = directory.path();
        }
        QVERIFY(QDir().mkpath(path));
        QVERIFY(fill(path));
        end_at_once_removing_working_directory();
        QVERIFY(QFileInfo::exists(path + QStringLiteral("/firmware.bin")));
        QVERIFY(QDir(path).removeRecursively());
    }

    // The same in a program of its own: the directory goes when the program ends normally,
    // and when it must end at once (without running its destructors).
    void removed_when_a_program_ends_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("normal end") << QStringList();
        QTest::newRow("at once") << QStringList{QStringLiteral("now")};
    }

    void removed_when_a_program_ends()
    {
        QFETCH(QStringList, args);
        QProcess program;
        program.start(QStringLiteral(HELPER_PRINT_WORKDIR), args);
        QVERIFY(program.waitForFinished(-1));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const QString path = QString::fromLocal8Bit(program.readAllStandardOutput()).trimmed();
        QVERIFY2(path.startsWith(scratch_.path() + QStringLiteral("/upgrade_")), qPrintable(path));
        QVERIFY(!QFileInfo::exists(path));
    }
};

QTEST_GUILESS_MAIN(TestWorkingDirectory)
#include "test_working_directory.moc"
