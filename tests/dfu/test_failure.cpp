// A failure's context: each level's words in front, outermost first; no failure stays empty whatever is put in front.
#include "dfu/command.h"
#include "dfu/failure.h"
#include "failure_kind_text.h"

#include <QtTest>

using DFU::Failure;
using DFU::FailureKind;

class TestFailure : public QObject {
    Q_OBJECT

private slots:
    // `levels` are the callers' words from the innermost out, as each level adds its own on
    // the way up.
    void context_data()
    {
        QTest::addColumn<FailureKind>("kind");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QStringList>("levels");
        QTest::addColumn<QString>("text");

        QTest::newRow("no failure") << FailureKind::none << QString() << QStringList() << QString();
        QTest::newRow("no failure, with context")
            << FailureKind::none << QString() << QStringList{"reading the OTP area", "3276365D3133"} << QString();
        QTest::newRow("bare") << FailureKind::exit_status << "dfu-util exited with status 74" << QStringList()
                              << "dfu-util exited with status 74";
        QTest::newRow("one level") << FailureKind::missing_data << "fewer than 512 bytes delivered"
                                   << QStringList{"reading the OTP area"}
                                   << "reading the OTP area: fewer than 512 bytes delivered";
        QTest::newRow("two levels, outermost first")
            << FailureKind::exit_status << "dfu-util exited with status 74"
            << QStringList{"reading the OTP area", "reading the identity of 3276365D3133"}
            << "reading the identity of 3276365D3133: reading the OTP area: dfu-util exited with status 74";
    }

    // prefix() changes the failure itself; prefixed() hands back a changed copy and leaves
    // the one it was asked of as it was. Neither changes the kind.
    void context()
    {
        QFETCH(FailureKind, kind);
        QFETCH(QString, what);
        QFETCH(QStringList, levels);
        QFETCH(QString, text);

        const Failure original = kind == FailureKind::none ? Failure() : Failure(kind, what);
        Failure in_place = original;
        Failure copied = original;
        for (QString const& level : levels) {
            in_place.prefix(level);
            copied = copied.prefixed(level);
        }

        for (Failure const* failure : {&in_place, &copied}) {
            QCOMPARE(failure->text(), text);
            QCOMPARE(failure->kind(), kind);
            QCOMPARE(failure->failed(), kind != FailureKind::none);
            QCOMPARE(bool(*failure), kind != FailureKind::none);
        }
        QCOMPARE(original.text(), kind == FailureKind::none ? QString() : what);
    }

    // A run's own status is a failure of its own, told with that status.
    void status_of_a_run_data()
    {
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<FailureKind>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << FailureKind::none << QString();
        QTest::newRow("74") << 74 << FailureKind::exit_status << "dfu-util exited with status 74";
        QTest::newRow("1") << 1 << FailureKind::exit_status << "dfu-util exited with status 1";
    }

    void status_of_a_run()
    {
        QFETCH(int, exit_code);
        QFETCH(FailureKind, kind);
        QFETCH(QString, text);
        const DFU::CommandResult run(exit_code, QStringLiteral("output"));
        QCOMPARE(run.failure.kind(), kind);
        QCOMPARE(run.failure.text(), text);
        QCOMPARE(run.ok(), kind == FailureKind::none);
        QVERIFY(!run.ended_by_tool());
    }
};

QTEST_GUILESS_MAIN(TestFailure)
#include "test_failure.moc"
