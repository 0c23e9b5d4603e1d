// When two serials name the same device, and whether a list of serials holds one.
#include "dfu/serial.h"

#include <QtTest>

class TestSerial : public QObject {
    Q_OBJECT

private slots:
    void same_serial_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        // Letters compare without regard to case, but every other character, the length and a
        // trailing space all count; two empty serials are the same.
        QTest::newRow("equal") << "3276365A3235" << "3276365A3235" << true;
        // dfu-util prints what the device reports, in whichever case it uses.
        QTest::newRow("other case") << "3276365a3235" << "3276365A3235" << true;
        QTest::newRow("mixed case") << "0033001f3438" << "0033001F3438" << true;
        QTest::newRow("one digit differs") << "3276365A3235" << "3276365A3236" << false;
        QTest::newRow("one is the other's start") << "3276365A323" << "3276365A3235" << false;
        QTest::newRow("one is longer") << "3276365A32350" << "3276365A3235" << false;
        QTest::newRow("a space is a character") << "3276365A3235 " << "3276365A3235" << false;
        QTest::newRow("empty and a serial") << "" << "3276365A3235" << false;
        QTest::newRow("both empty") << "" << "" << true;
        // Case is ignored for any letters, not only those seen in device serials.
        QTest::newRow("a stranger's serial in another case") << "Stranger-Ab" << "STRANGER-aB" << true;
    }

    void same_serial()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        // Unlike the listing parser, which keeps serials differing in case as separate devices,
        // this comparison treats them as one.
        QCOMPARE(DFU::same_serial(a, b), same);
        // Checked both ways round, so the comparison must be symmetric.
        QCOMPARE(DFU::same_serial(b, a), same);
        // Sets and maps of serials keep to the same rule.
        QCOMPARE(DFU::serial_key(a) == DFU::serial_key(b), same);
    }

    void serial_in_data()
    {
        QTest::addColumn<QStringList>("serials");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<bool>("held");
        const QStringList two{"3276365A3235", "0033001F3438"};
        // An empty list holds nothing.
        QTest::newRow("none listed") << QStringList() << "3276365A3235" << false;
        QTest::newRow("first") << two << "3276365A3235" << true;
        QTest::newRow("last") << two << "0033001F3438" << true;
        QTest::newRow("other case") << two << "0033001f3438" << true;
        QTest::newRow("not listed") << two << "3276365A3236" << false;
        // Only a whole serial matches; a prefix of a listed serial is not held.
        QTest::newRow("only a part of one") << two << "0033001F" << false;
    }

    void serial_in()
    {
        QFETCH(QStringList, serials);
        QFETCH(QString, serial);
        QFETCH(bool, held);
        // serial_in is expected to follow same_serial, so a listed serial given in another case is
        // found.
        QCOMPARE(DFU::serial_in(serials, serial), held);
    }
};

QTEST_GUILESS_MAIN(TestSerial)
#include "test_serial.moc"
