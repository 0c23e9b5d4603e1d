// Giving back the pages of compiled-in files: which pages go, and that the file reads the same afterwards.
#include "files/resource_pages.h"

#include <QFile>
#include <QResource>
#include <QtTest>

#include <cstdint>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Whether the page holding `address` is in this process's resident memory (the present
// bit of /proc/self/pagemap, which a process may read about itself).
bool resident(void const* address)
{
    const long page = ::sysconf(_SC_PAGESIZE);
    const int fd = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true;
    std::uint64_t entry = 0;
    const off_t at = off_t(std::uintptr_t(address) / std::uintptr_t(page) * sizeof entry);
    const bool read = ::pread(fd, &entry, sizeof entry, at) == ssize_t(sizeof entry);
    ::close(fd);
    return !read || (entry >> 63) != 0;
}

QByteArray read_all(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestResourcePages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Q_INIT_RESOURCE(resources); }

    // What is given back: whole pages inside a file's data only; nothing for a file too
    // small for a whole page of its own (the layout file, compressed) or one that is not there.
    void given_back_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("some");
        QTest::newRow("the firmware, stored as it is") << QStringLiteral(":resources/firmware.bin") << true;
        QTest::newRow("the layout, compressed and small") << QStringLiteral(":resources/settings_GUI.json") << false;
        QTest::newRow("no such file") << QStringLiteral(":resources/no-such-file") << false;
    }

    void given_back()
    {
        QFETCH(QString, path);
        QFETCH(bool, some);
        const QResource resource(path);
        const qint64 given = Files::give_back_resource_pages(path);
        QCOMPARE(given > 0, some);
        QVERIFY(given <= qMax<qint64>(resource.size(), 0));
        QCOMPARE(given % ::sysconf(_SC_PAGESIZE), 0);
    }

    // The pages leave resident memory, and the file reads the same afterwards: they come
    // back from the executable unchanged.
    void reads_the_same_afterwards()
    {
        const QString path = QStringLiteral(":resources/firmware.bin");
        const QByteArray before = read_all(path);
        QVERIFY(before.size() > 2 * ::sysconf(_SC_PAGESIZE));
        const QResource resource(path);
        QCOMPARE(resource.size(), qint64(before.size()));
        char const* middle = reinterpret_cast<char const*>(resource.data()) + before.size() / 2;
        QVERIFY(resident(middle));

        QVERIFY(Files::give_back_resource_pages(path) > 0);
        QVERIFY(!resident(middle));
        QCOMPARE(read_all(path), before);
        QVERIFY(resident(middle));
    }
};

QTEST_GUILESS_MAIN(TestResourcePages)
#include "test_resource_pages.moc"
