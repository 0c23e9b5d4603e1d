// Heard as seen: what assistive technology is told by the main window, checked through Qt's accessibility interfaces.
//
// Orca, the screen reader, says an object that takes the focus (tests/a11y checks what it
// says); here the names and the focus moves themselves are checked.
#include "gui/install_button.h"
#include "gui/main_window.h"
#include "gui/progress_bar.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

QString name_of(QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QString();
}

ScreenView offered()
{
    ScreenView v;
    v.status = QStringLiteral("Connected to Vantrel M30 (firmware 3.1.0).");
    v.button = QStringLiteral("4. Click here to start upgrade");
    v.focus = ScreenView::Focus::Button;
    return v;
}

ScreenView downloading()
{
    ScreenView v = offered();
    v.status = QStringLiteral("Writing firmware 3.2.0 to Vantrel M30. Do not disconnect the device.");
    v.bar = ScreenView::Bar::Running;
    v.bar_text = QStringLiteral("Upgrading firmware");
    v.bar_expected_s = 60;
    v.focus = ScreenView::Focus::Status;
    return v;
}

ScreenView done()
{
    ScreenView v = downloading();
    v.status = QStringLiteral("Vantrel M30 upgraded to firmware 3.2.0 and verified.");
    v.bar = ScreenView::Bar::Full;
    v.bar_text = QStringLiteral("Done. Disconnect USB cable.");
    return v;
}

ScreenView differs()
{
    ScreenView v = offered();
    v.status = QStringLiteral("FW differs: the firmware read back from Vantrel M30 does not match the image.\n"
                              "Click the button to write it again.");
    v.button = QStringLiteral("4. Click here to write again");
    v.severity = ScreenView::Severity::Error;
    return v;
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

    Settings::Settings settings_;
    std::unique_ptr<MainWindow> window_;

private slots:
    void initTestCase()
    {
        Q_INIT_RESOURCE(resources);
        settings_.gui = Settings::make_GUI(QStringLiteral(":resources/settings_GUI.json"));
        settings_.desired_ID = Device::Halkora;
        settings_.desired_revision = QStringLiteral("3.2.0");
    }

    void init()
    {
        window_.reset(MainWindow_factory(&settings_, nullptr, false));
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }

    void cleanup() { window_.reset(); }

    // The bar's name is its caption; "Done" is said by the status line, which takes the
    // focus afresh with the bar's result and the status.
    void done_is_said_by_the_status_line()
    {
        window_->enableDownload();
        window_->show_screen(offered());
        window_->show_screen(downloading());
        ProgressBar* bar = window_->progressBar;
        QCOMPARE(name_of(bar), QStringLiteral("Upgrading firmware"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window_->statusLabel));
        QLabel* writing = window_->statusLabel;
        QCOMPARE(name_of(writing),
                 QStringLiteral("Status: Writing firmware 3.2.0 to Vantrel M30. Do not disconnect the device."));
        window_->show_screen(done());
        QCOMPARE(name_of(bar), QStringLiteral("Done. Disconnect USB cable."));
        // A new object to the screen reader, in the same place, with the new words; the
        // one before keeps the words it was heard with.
        QTRY_VERIFY(window_->statusLabel != writing);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window_->statusLabel));
        QCOMPARE(name_of(window_->statusLabel),
                 QStringLiteral("Status: Done. Disconnect USB cable. Vantrel M30 upgraded to firmware 3.2.0 and verified."));
        QCOMPARE(window_->statusLabel->geometry(), writing->geometry());
        QVERIFY(writing->isHidden());
        QVERIFY(name_of(writing).contains(QLatin1String("Writing firmware")));
    }

    // A read-back that differs is an error: the status line is titled so, and describes
    // the button that the focus goes to.
    void differs_is_announced()
    {
        window_->enableDownload();
        window_->show_screen(differs());
        QVERIFY(name_of(window_->statusLabel).startsWith(QLatin1String("Error: FW differs: ")));
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(window_->installButton);
        QCOMPARE(button->text(QAccessible::Name), QStringLiteral("4. Click here to write again"));
        QVERIFY(button->text(QAccessible::Description).startsWith(QLatin1String("FW differs")));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window_->installButton));
    }

    // A failed write's notice stands in the status line's place: it is titled as an error,
    // takes the focus, keeps it while the button is offered again beneath it (a focus that
    // moved on would cut it off), and describes that button.
    void failed_write_notice_is_heard()
    {
        window_->enableDownload();
        window_->show_screen(downloading());
        ScreenView failed = downloading();
        failed.bar = ScreenView::Bar::Hidden;
        failed.bar_text.clear();
        failed.focus = ScreenView::Focus::Status;
        failed.notice = QStringLiteral("The firmware was not written.\nIt stays in its bootloader.");
        window_->show_screen(failed);
        QCOMPARE(name_of(window_->noticeLabel),
                 QStringLiteral("Error: The firmware was not written. It stays in its bootloader."));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window_->noticeLabel));

        ScreenView again = offered();
        again.notice = failed.notice;
        window_->show_screen(again);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window_->noticeLabel));
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(window_->installButton);
        QCOMPARE(button->text(QAccessible::Description),
                 QStringLiteral("The firmware was not written. It stays in its bootloader."));

        // Gone with the notice: the status line is heard again, and describes the button.
        window_->show_screen(offered());
        QVERIFY(window_->noticeLabel->isHidden());
        QVERIFY(window_->statusLabel->isVisible());
        QCOMPARE(button->text(QAccessible::Description), offered().status);
    }

    // The button's name is its caption, whatever it shows.
    void button_name_is_its_caption()
    {
        QCOMPARE(window_->installButton->text(), QStringLiteral("4. Click here to start upgrade"));
        QCOMPARE(name_of(window_->installButton), window_->installButton->text());
        window_->show_screen(differs());
        QCOMPARE(name_of(window_->installButton), QStringLiteral("4. Click here to write again"));
    }

    // Focus goes where the phase is: the offered button, else the status line; never a
    // hidden button. The bar is reached with Tab.
    void focus_follows_the_phase()
    {
        window_->enableDownload();
        window_->show_screen(offered());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window_->installButton));
        window_->show_screen(downloading());
        QVERIFY(window_->installButton->isHidden());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window_->statusLabel));
        QCOMPARE(window_->progressBar->focusPolicy(), Qt::TabFocus);
        window_->disableDownload();
        ScreenView none;
        none.status = QStringLiteral("The USB cable must have a 'Micro B' plug and a 'Type A' plug.");
        none.button = offered().button;
        window_->show_screen(none);
        QVERIFY(window_->progressBar->isHidden());
        QVERIFY(window_->installButton->isVisible());
        QTRY_COMPARE(name_of(window_->statusLabel), QStringLiteral("Status: ") + none.status);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window_->statusLabel));
    }

    // A running count is shown, not said again every second.
    void counting_is_not_repeated()
    {
        ScreenView waiting;
        waiting.button = offered().button;
        waiting.spoken_status = QStringLiteral("Firmware written. Waiting for the device to restart.");
        waiting.status = waiting.spoken_status + QStringLiteral(" (1 s)");
        window_->show_screen(waiting);
        // Said once the views that follow at once have come.
        QTRY_COMPARE(name_of(window_->statusLabel), QStringLiteral("Status: ") + waiting.spoken_status);
        waiting.status = waiting.spoken_status + QStringLiteral(" (2 s)");
        window_->show_screen(waiting);
        QVERIFY(window_->statusLabel->text().contains(QLatin1String("(2 s)")));
        QCOMPARE(name_of(window_->statusLabel), QStringLiteral("Status: ") + waiting.spoken_status);
    }

    // A screen reader reads the window's children in order: the heading and the steps,
    // then the button (or the bar in its place), the reason line, the status line.
    void reading_order()
    {
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(window_.get());
        QVERIFY(window);
        auto index_of = [window](QWidget* widget) {
            for (int i = 0; i < window->childCount(); ++i) {
                QAccessibleInterface* child = window->child(i);
                if (child && child->object() == widget)
                    return i;
            }
            return -1;
        };
        QLabel* heading = nullptr;
        QLabel* last_step = nullptr;
        for (QLabel* label : window_->findChildren<QLabel*>()) {
            if (label->text().contains(QLatin1String("Firmware upgrade")))
                heading = label;
            if (label->text().contains(QLatin1String("3. Connect USB cable")))
                last_step = label;
        }
        QVERIFY(heading && last_step);
        const int button = index_of(window_->installButton);
        QVERIFY(index_of(heading) >= 0);
        QVERIFY(index_of(heading) < button);
        QVERIFY(index_of(last_step) < button);
        QVERIFY(button < index_of(window_->progressBar));
        QVERIFY(index_of(window_->progressBar) < index_of(window_->reasonLabel));
        QVERIFY(index_of(window_->reasonLabel) < index_of(window_->statusLabel));
    }

    void keys_press_the_focused_button_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("presses");
        QTest::newRow("Return") << int(Qt::Key_Return) << true << 1;
        QTest::newRow("Enter (keypad)") << int(Qt::Key_Enter) << true << 1;
        QTest::newRow("Space") << int(Qt::Key_Space) << true << 1;
        QTest::newRow("Return, disabled") << int(Qt::Key_Return) << false << 0;
    }

    void keys_press_the_focused_button()
    {
        QFETCH(int, key);
        QFETCH(bool, enabled);
        window_->enableDownload();
        window_->show_screen(offered());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window_->installButton));
        if (!enabled)
            window_->disableDownload();
        QSignalSpy clicked(window_->installButton, &QAbstractButton::clicked);
        const Qt::KeyboardModifiers modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        QTest::keyClick(window_->installButton, Qt::Key(key), modifiers);
        QTRY_COMPARE(clicked.count(), 0 + (enabled ? 1 : 0));
        QTEST(int(clicked.count()), "presses");
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
