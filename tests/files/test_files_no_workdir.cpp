// A working directory that could not be made (run with TMPDIR naming a directory where
// nobody, not even root, can create one), and extraction into it.
#include "files/files.h"
#include "files/working_directory.h"
#include "log_capture.h"

#include <QtTest>

class TestFilesNoWorkdir : public QObject {
    Q_OBJECT

private slots:
    void nothing_is_extracted_data()
    {
        QTest::addColumn<bool>("strict");
        QTest::newRow("strict") << true;
        QTest::newRow("not strict") << false;
    }

    void nothing_is_extracted()
    {
        QFETCH(bool, strict);
        const Files::WorkingDirectory directory;
        QVERIFY(!directory.isValid());
        QCOMPARE(directory.path(), QString());
        QVERIFY(!directory.errorString().isEmpty());

        LogCapture log;
        QVERIFY(!Files::extract_resources(directory, {Files::desired_FW_bin}, strict));
        QCOMPARE(log.lines(), QStringList{QStringLiteral("Failed to create temporary directory: \"%1\"")
                                              .arg(directory.errorString())});
    }
};

QTEST_GUILESS_MAIN(TestFilesNoWorkdir)
#include "test_files_no_workdir.moc"
