// Serial numbers compared one way: a serial typed or remembered finds its device in a listing whatever the case.
#include "dfu/serial_number.h"

#include <QtTest>

class TestSerialNumber : public QObject {
    Q_OBJECT

private slots:
    void same_serial_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("equal") << "3276365D3133" << "3276365D3133" << true;
        QTest::newRow("typed in lower case") << "3276365d3133" << "3276365D3133" << true;
        QTest::newRow("another device") << "2059386B4E31" << "3276365D3133" << false;
        QTest::newRow("a prefix") << "3276365D313" << "3276365D3133" << false;
        QTest::newRow("a longer one") << "3276365D31330" << "3276365D3133" << false;
        QTest::newRow("both empty") << "" << "" << true;
        QTest::newRow("one empty") << "" << "3276365D3133" << false;
        QTest::newRow("a stranger's serial in another case") << "Stranger-Ab" << "STRANGER-aB" << true;
        QTest::newRow("spaces count") << "3276365D3133 " << "3276365D3133" << false;
    }

    void same_serial()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(DFU::same_serial(a, b), same);
        QCOMPARE(DFU::same_serial(b, a), same);
        // Sets and maps of serials keep to the same rule.
        QCOMPARE(DFU::serial_key(a) == DFU::serial_key(b), same);
    }
};

QTEST_GUILESS_MAIN(TestSerialNumber)
#include "test_serial_number.moc"
