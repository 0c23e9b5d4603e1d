// Termination signals on their way to the event loop: every one arrives, however many come before the loop looks.
#include "files/termination_signals.h"

#include <QMap>
#include <QTimer>
#include <QtTest>

#include <csignal>

namespace {

// More signals than the self-pipe holds bytes (64 KiB), all before the loop takes one.
constexpr int many_signals = 100000;
constexpr int arrival_timeout_ms = 60000;

QtMessageHandler default_handler = nullptr;

// The handler logs every signal it hands on: this test sends a hundred thousand.
void drop_info(QtMsgType type, QMessageLogContext const& context, QString const& message)
{
    if (type != QtInfoMsg)
        default_handler(type, context, message);
}

} // namespace

class TestTerminationSignals : public QObject {
    Q_OBJECT

    QMap<int, int> received_;

private slots:
    void initTestCase()
    {
        default_handler = qInstallMessageHandler(drop_info);
        install_termination_signal_handlers([this](int signal_number) { ++received_[signal_number]; });
        // The handlers take the orderly way from the loop's first round on; zero timers
        // fire in the order they were started, so once this one has, that one has too.
        bool loop_ran = false;
        QTimer::singleShot(0, this, [&loop_ran] { loop_ran = true; });
        QTRY_VERIFY(loop_ran);
    }

    void every_signal_arrives_however_many_come()
    {
        received_.clear();
        // raise() runs the handler before it returns: all of these are in before the loop looks.
        for (int i = 0; i < many_signals; ++i)
            ::raise(SIGHUP);
        for (int i = 0; i < 3; ++i)
            ::raise(SIGINT);
        for (int i = 0; i < 2; ++i)
            ::raise(SIGTERM);
        QTRY_COMPARE_WITH_TIMEOUT(received_.value(SIGHUP), many_signals, arrival_timeout_ms);
        QCOMPARE(received_.value(SIGINT), 3);
        QCOMPARE(received_.value(SIGTERM), 2);
        QCOMPARE(received_.size(), 3);
    }

    void a_signal_after_a_round_of_them_arrives_too()
    {
        received_.clear();
        ::raise(SIGTERM);
        QTRY_COMPARE_WITH_TIMEOUT(received_.value(SIGTERM), 1, arrival_timeout_ms);
        ::raise(SIGINT);
        QTRY_COMPARE_WITH_TIMEOUT(received_.value(SIGINT), 1, arrival_timeout_ms);
        QCOMPARE(received_.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "test_termination_signals.moc"
