// The working file names, extraction of the carried files into a working directory, and
// the small file utilities.
#include "files/files.h"
#include "files/support_misc.h"
#include "files/working_directory.h"
#include "log_capture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

using Files::ID;

// Registering these types with the meta-type system lets QTest carry them in data columns through
// addColumn and QFETCH.
Q_DECLARE_METATYPE(Files::ID)
Q_DECLARE_METATYPE(std::vector<Files::ID>)
Q_DECLARE_METATYPE(support_misc::Platform)

namespace {

// Reads a compiled-in file under the ":resources/" prefix. A name that cannot be opened gives an
// empty array, the same as an empty resource.
QByteArray resource_bytes(QString const& name)
{
    QFile file(QStringLiteral(":resources/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads a file on disk. A file that cannot be opened gives an empty array.
QByteArray file_bytes(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Succeeds only if the file opens and every byte is written. QFile's WriteOnly mode also truncates
// any earlier content, so the file holds exactly these bytes.
bool write_file(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The mask 07777 keeps the permission bits, including setuid, setgid and sticky, and drops the
// file-type bits. A path that stat cannot reach gives -1.
int mode_of(QString const& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

using Entry = LogCapture::Entry;

// Builds the exact log line expected for a successful extraction. The double space and the quotes
// around the name must match the logged text character for character.
QString extracted(QString const& name)
{
    return QStringLiteral("Extracted  \"%1\"").arg(name);
}

// Builds the matching line for a failed extraction. It is compared with the same exactness.
QString failed(QString const& name)
{
    return QStringLiteral("Failed to extract  \"%1\"").arg(name);
}

} // namespace

// init and cleanup wrap every test function and every data row, so each case gets a fresh working
// directory. scratch_ lives for the whole run and is shared by the permission, text-loading and
// deletion cases, so those cases remove their own file before writing it.
class TestFiles : public QObject {
    Q_OBJECT

    QTemporaryDir scratch_;
    // Every case starts from an empty working directory of its own.
    std::unique_ptr<Files::WorkingDirectory> working_directory_;

    // Lists plain and hidden files but not subfolders, sorted by name. Expected lists are
    // therefore written alphabetically whatever the extraction order: the start-up row extracts
    // firmware.dfu first but expects dfu-util first.
    QStringList working_files() const
    {
        return QDir(working_directory_->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QString path_of(QString const& name) const { return working_directory_->path_of(name); }

private slots:
    // If the shared scratch directory could not be made, the whole run stops here rather than
    // failing case by case.
    void initTestCase() { QVERIFY(scratch_.isValid()); }

    void init()
    {
        // A new directory for every row keeps a file left by one row, such as the twice-extracted
        // firmware.bin, from making the next row's extraction fail as already present.
        working_directory_ = std::make_unique<Files::WorkingDirectory>();
        QVERIFY(working_directory_->isValid());
    }

    void cleanup() { working_directory_.reset(); }

    // Each row pairs an identifier with its expected base name and the named constant that must
    // spell it the same way. The libusb row passes a literal as its constant, so for it only the
    // table lookup is really checked.
    void file_names_data()
    {
        QTest::addColumn<ID>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("constant");
        QTest::newRow("dfu_util") << Files::dfu_util << "dfu-util" << Files::dfu_util_executable_fileName;
        QTest::newRow("libusb") << Files::libusb << "libusb-1.0.so.0" << QString("libusb-1.0.so.0");
        QTest::newRow("desired_FW_dfu") << Files::desired_FW_dfu << "firmware.dfu" << Files::desired_FW_fileName_dfu;
        QTest::newRow("desired_FW_bin") << Files::desired_FW_bin << "firmware.bin" << Files::desired_FW_fileName_bin;
        QTest::newRow("uploaded_FW_bin") << Files::uploaded_FW_bin << "uploaded_FW.bin"
                                         << Files::uploaded_FW_fileName_bin;
        QTest::newRow("uploaded_FW_info_bin") << Files::uploaded_FW_info_bin << "uploaded_FW_info.bin"
                                              << Files::uploaded_FW_info_fileName_bin;
        QTest::newRow("uploaded_OTP_bin") << Files::uploaded_OTP_bin << "uploaded_OTP.bin"
                                          << Files::uploaded_OTP_fileName_bin;
    }

    void file_names()
    {
        QFETCH(ID, id);
        QFETCH(QString, name);
        QFETCH(QString, constant);
        // The table holds exactly seven names, one per row. That is why ID(7) in the extraction
        // data is one past the last entry.
        QCOMPARE(Files::basename.size(), std::size_t(7));
        QCOMPARE(Files::basename.at(id), name);
        QCOMPARE(constant, name);
    }

    // The columns are: the identifiers in extraction order, the strict flag, the expected return
    // value, the expected log lines in order, and the sorted names of the files left in the
    // working directory.
    void extraction_data()
    {
        QTest::addColumn<std::vector<ID>>("ids");
        QTest::addColumn<bool>("strict");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QStringList>("files");

        // An empty list counts as success and logs nothing.
        QTest::newRow("empty list") << std::vector<ID>{} << true << true << QStringList() << QStringList();
        QTest::newRow("the carried files, in start-up order") << Files::carried_files() << true
            << true
            << QStringList{extracted("firmware.dfu"), extracted("firmware.bin"), extracted("dfu-util"),
                           extracted("libusb-1.0.so.0")}
            << QStringList{"dfu-util", "firmware.bin", "firmware.dfu", "libusb-1.0.so.0"};
        // Extraction follows the order it is given, as the log order shows.
        QTest::newRow("other order") << std::vector<ID>{Files::libusb, Files::desired_FW_bin} << true << true
                                     << QStringList{extracted("libusb-1.0.so.0"), extracted("firmware.bin")}
                                     << QStringList{"firmware.bin", "libusb-1.0.so.0"};
        // The second attempt finds the file already there and fails. Strict makes the call return
        // false, while the not-strict row returns true with the same log and files, so strict
        // changes only the result.
        QTest::newRow("twice, strict") << std::vector<ID>{Files::desired_FW_bin, Files::desired_FW_bin} << true
                                       << false << QStringList{extracted("firmware.bin"), failed("firmware.bin")}
                                       << QStringList{"firmware.bin"};
        QTest::newRow("twice, not strict") << std::vector<ID>{Files::desired_FW_bin, Files::desired_FW_bin}
                                           << false << true
                                           << QStringList{extracted("firmware.bin"), failed("firmware.bin")}
                                           << QStringList{"firmware.bin"};
        // A name the resources do not carry fails; the files after it are still extracted.
        QTest::newRow("failure first, strict") << std::vector<ID>{Files::uploaded_OTP_bin, Files::desired_FW_dfu}
                                               << true << false
                                               << QStringList{failed("uploaded_OTP.bin"), extracted("firmware.dfu")}
                                               << QStringList{"firmware.dfu"};
        QTest::newRow("failure first, not strict")
            << std::vector<ID>{Files::uploaded_OTP_bin, Files::desired_FW_dfu} << false << true
            << QStringList{failed("uploaded_OTP.bin"), extracted("firmware.dfu")} << QStringList{"firmware.dfu"};
        // ID(7) has no entry in the seven-name table. The failure is logged with an empty quoted
        // name, and nothing is written.
        QTest::newRow("identifier without a name") << std::vector<ID>{ID(7)} << true << false
                                                   << QStringList{failed("")} << QStringList();
    }

    void extraction()
    {
        QFETCH(std::vector<ID>, ids);
        QFETCH(bool, strict);
        QFETCH(bool, result);
        QFETCH(QStringList, log);
        QFETCH(QStringList, files);

        // The capture collects what the extraction logs while it is in scope; lines() gives the
        // texts in order.
        LogCapture capture;
        QCOMPARE(Files::extract_resources(*working_directory_, ids, strict), result);
        QCOMPARE(capture.lines(), log);
        // Success lines must be debug messages and failure lines info messages. The check relies
        // on the "Extracted" prefix, which only the success text starts with.
        for (auto const& entry : capture.entries())
            QCOMPARE(entry.type, entry.text.startsWith("Extracted") ? QtDebugMsg : QtInfoMsg);
        QCOMPARE(working_files(), files);
        // Each file left behind must be a byte-for-byte copy of the resource with the same name.
        for (auto const& name : files)
            QVERIFY2(file_bytes(path_of(name)) == resource_bytes(name), qPrintable(name));
    }

    // An existing file, even one that is not the carried content, is never overwritten.
    void extraction_keeps_an_existing_file()
    {
        // Seeds the target with bytes that differ from the resource, so an overwrite would show in
        // the final compare.
        QVERIFY(write_file(path_of("firmware.bin"), "mine"));
        QVERIFY(!Files::extract_resources(*working_directory_, {Files::desired_FW_bin}, true));
        QCOMPARE(file_bytes(path_of("firmware.bin")), QByteArray("mine"));
    }

    // Every row expects before | 0111: execute is added for owner, group and others whatever the
    // read bits are. For example 0640 | 0111 = 0751 and 0000 | 0111 = 0111, while 0755 already
    // holds all three bits and stays as it is.
    void mark_file_executable_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("0600") << 0600 << 0711;
        QTest::newRow("0644") << 0644 << 0755;
        QTest::newRow("0640") << 0640 << 0751;
        QTest::newRow("0400") << 0400 << 0511;
        QTest::newRow("0000") << 0000 << 0111;
        QTest::newRow("0755 stays") << 0755 << 0755;
    }

    void mark_file_executable()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        // scratch_ is shared by all rows, so any file from an earlier row is removed first.
        const QString path = scratch_.filePath(QStringLiteral("program"));
        QFile::remove(path);
        QVERIFY(write_file(path, "#!/bin/sh\n"));
        // chmod sets the starting mode exactly, independent of the umask that applied when the
        // file was created.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(before)), 0);

        LogCapture log;
        QVERIFY(support_misc::mark_file_executable(path));
        QCOMPARE(mode_of(path), after);
        // Exactly one debug line is expected, even in the 0755 row where the mode does not change.
        QCOMPARE(log.entries().size(), 1);
        QCOMPARE(log.entries()[0].type, QtDebugMsg);
        QCOMPARE(log.entries()[0].text,
                 QStringLiteral("Changing file permissions to make it executable: \"%1\"").arg(path));
    }

    // A missing path gives false and a single warning, and no file is created along the way.
    void mark_missing_file_executable()
    {
        const QString path = scratch_.filePath(QStringLiteral("missing"));
        LogCapture log;
        QVERIFY(!support_misc::mark_file_executable(path));
        QCOMPARE(log.entries().size(), 1);
        QCOMPARE(log.entries()[0].type, QtWarningMsg);
        QCOMPARE(log.entries()[0].text,
                 QStringLiteral("Failed to mark file (doesn't exist) as executable: \"%1\"").arg(path));
        QVERIFY(!QFile::exists(path));
    }

    // The loaded text stops at the first zero byte, so "before\0after" gives "before" and a
    // leading zero gives an empty string; the bytes are decoded as UTF-8. The explicit lengths 12
    // and 6 are needed because the QByteArray(const char*) constructor alone would stop at the
    // zero byte.
    void load_text_file_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QByteArray("line 1\nline 2\n") << "line 1\nline 2\n";
        QTest::newRow("empty") << QByteArray() << "";
        QTest::newRow("zero byte in the middle") << QByteArray("before\0after", 12) << "before";
        QTest::newRow("zero byte first") << QByteArray("\0after", 6) << "";
        QTest::newRow("UTF-8") << QByteArray("Gr\xc3\xbc\xc3\x9f" "e") << QString::fromUtf8("Gr\xc3\xbc\xc3\x9f" "e");
    }

    void load_text_file()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        const QString path = scratch_.filePath(QStringLiteral("text"));
        QFile::remove(path);
        QVERIFY(write_file(path, bytes));
        QCOMPARE(support_misc::load_text_file(path), text);
    }

    // A missing file is reported by throwing a QString, not by returning empty text. QFAIL is
    // reached only if nothing is thrown.
    void load_missing_text_file_throws()
    {
        const QString path = scratch_.filePath(QStringLiteral("missing.txt"));
        try {
            support_misc::load_text_file(path);
            QFAIL("no exception");
        } catch (QString const& message) {
            QCOMPARE(message, QStringLiteral("Couldn't open file: %1").arg(path));
        }
    }

    // A plain file is deleted, a directory at the path is left in place, and a missing path is not
    // an error. None of the three logs anything.
    void ensure_file_is_deleted()
    {
        const QString file = scratch_.filePath(QStringLiteral("stale.bin"));
        const QString dir = scratch_.filePath(QStringLiteral("a-directory"));
        const QString missing = scratch_.filePath(QStringLiteral("missing.bin"));
        QVERIFY(write_file(file, "old"));
        QVERIFY(QDir().mkpath(dir));

        LogCapture log;
        support_misc::ensure_file_is_deleted(file);
        support_misc::ensure_file_is_deleted(dir);
        support_misc::ensure_file_is_deleted(missing);

        QVERIFY(!QFile::exists(file));
        QVERIFY(QFileInfo(dir).isDir());
        QVERIFY(!QFile::exists(missing));
        QCOMPARE(log.lines(), QStringList());
    }

    // Only Linux counts as the build target. The stream names differ in case ("windows",
    // "unknown"), and a value outside the listed enumerators prints as an empty name.
    void platform_data()
    {
        QTest::addColumn<support_misc::Platform>("platform");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("built_for");
        QTest::newRow("Linux") << support_misc::Platform::Linux << "Linux" << true;
        QTest::newRow("macOS") << support_misc::Platform::macOS << "macOS" << false;
        QTest::newRow("Windows") << support_misc::Platform::Windows << "windows" << false;
        QTest::newRow("Unknown") << support_misc::Platform::Unknown << "unknown" << false;
        QTest::newRow("outside the table") << support_misc::Platform(9) << "" << false;
    }

    // The name is written without quotes and the stream's own quoting and spacing go on.
    void platform()
    {
        QFETCH(support_misc::Platform, platform);
        QFETCH(QString, name);
        QFETCH(bool, built_for);

        QCOMPARE(support_misc::compiled_for_platform(platform), built_for);
        LogCapture log;
        // The same three items are streamed once with default spacing and once with nospace. For
        // Linux the two lines read "a" Linux "b" and "a"Linux"b", because the strings are quoted
        // by the stream and the platform name is not.
        qDebug() << QStringLiteral("a") << platform << QStringLiteral("b");
        qDebug().nospace() << QStringLiteral("a") << platform << QStringLiteral("b");
        QCOMPARE(log.lines(), (QStringList{QStringLiteral("\"a\" %1 \"b\"").arg(name),
                                           QStringLiteral("\"a\"%1\"b\"").arg(name)}));
    }

    void build_constants()
    {
        QCOMPARE(support_misc::compiled_for_platform(), support_misc::Platform::Linux);
        QCOMPARE(support_misc::compiled_w_DEBUG, false);
    }

    void string_helpers()
    {
        // Every carriage return is removed, not only those before a newline: "a\r\nb\r\r" becomes
        // "a\nb".
        QCOMPARE(support_misc::remove_carriage_returns(QStringLiteral("a\r\nb\r\r"), QLatin1Char('\r')),
                 QStringLiteral("a\nb"));
        // For this resource path the function returns the path unchanged.
        QCOMPARE(support_misc::maybe_use_file_instead_of_resource(QStringLiteral(":resources/settings_GUI.json")),
                 QStringLiteral(":resources/settings_GUI.json"));
    }

    // Each expected resource path must appear as its own quoted debug line; other lines may also
    // be present.
    void show_resources_lists_every_entry()
    {
        LogCapture log;
        support_misc::show_resources();
        const QStringList lines = log.lines();
        for (auto const& name : {"firmware.bin", "firmware.dfu", "dfu-util", "libusb-1.0.so.0", "background.jpg",
                                 "settings_GUI.json", "VantrelSans-Regular.otf", "VantrelSans-Bold.otf"})
            QVERIFY2(lines.contains(QStringLiteral("\":resources/%1\"").arg(name)), name);
        for (auto const& entry : log.entries())
            QCOMPARE(entry.type, QtDebugMsg);
    }
};

// QTEST_GUILESS_MAIN provides a main with a QCoreApplication. The moc include is needed because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestFiles)
#include "test_files.moc"
