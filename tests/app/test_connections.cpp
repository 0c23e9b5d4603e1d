// Tests of the wiring between the flow machine and the windows: status texts, the
// install button, the progress bar, the stop keys and the log window's shortcut.
#include "app/connections.h"
#include "device/product.h"
#include "dfu/command.h"
#include "dfu/device_problem.h"
#include "dfu/dfu_util_link.h"
#include "gui/install_button.h"
#include "gui/log_window.h"
#include "gui/log_window_dialog.h"
#include "gui/main_window.h"
#include "gui/progress_bar.h"
#include "gui/settings.h"
#include "present/presenter.h"
#include "sm/sm_a.h"
#include "sm/sm_b.h"
#include "stderr_capture.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

const QString desired_revision = QStringLiteral("3.2.0");
// Far longer than the 1000 ms that the stop waits for the worker.
constexpr int worker_pause_ms = 60000;

QString visible(QString const& rich_text)
{
    QTextDocument document;
    document.setHtml(rich_text);
    return document.toPlainText().simplified();
}

DFU::DeviceInfo device(Device::Type type, QString const& revision)
{
    DFU::DeviceInfo info;
    info.valid = true;
    info.type = type;
    info.FW_revision = revision;
    info.OTP_info.product = Device::make_ProductInfo(Device::ProductInfoRaw{std::uint8_t(type), 0xFF, 0xFF, 0xFF});
    info.OTP_info.valid = true;
    return info;
}

const QString no_device_status =
    QStringLiteral("The USB cable must have a 'Micro B' plug and a 'Type A' plug. Looking for the device…");

// What the window's program makes at start-up, made here by each test.
Settings::Settings settings;
QPointer<MainWindow> mainWindow;
QPointer<Presenter> presenter;
SM_A* sm_A = nullptr;
SM_B* sm_B = nullptr;

UpgradeImage carried_image()
{
    UpgradeImage image;
    image.image = QStringLiteral("a.bin");
    image.read_back = QStringLiteral("b.bin");
    image.identity = {Device::Halkora, desired_revision, false};
    return image;
}

} // namespace

class TestConnections : public QObject {
    Q_OBJECT

    quint64 connection = 0;
    // The worker's link: dfu-util by its bare name, rewritten where a test needs a stand-in.
    std::unique_ptr<DFU::DfuUtilLink> link_;
    QTemporaryDir work_dir_;

    void connect_device(DFU::DeviceInfo const& info)
    {
        emit sm_A->sig_DevConn(info, ++connection);
    }

    QString status() const { return visible(mainWindow->statusLabel->text()); }
    // The reason line's text while it shows; empty while it is hidden.
    QString reason() const { return mainWindow->reasonLabel->isHidden() ? QString() : mainWindow->reasonLabel->text(); }

private slots:
    void init()
    {
        QVERIFY(work_dir_.isValid());
        settings.gui = Settings::make_GUI(QStringLiteral(":resources/settings_GUI.json"));
        settings.desired_ID = Device::Halkora;
        settings.desired_revision = desired_revision;
        logWindow = new LogWindow(nullptr);
        mainWindow = MainWindow_factory(&settings, nullptr, false);
        presenter = make_presenter(mainWindow, settings, 60000);
        // This machine's rule and seat are no business of the test: a user at the seat
        // without the rule.
        presenter->set_access_probe([] { return AccessFacts(); });
        link_ = std::make_unique<DFU::DfuUtilLink>(QString(), work_dir_.path());
        sm_A = new SM_A(*link_, carried_image(), nullptr);
        sm_B = new SM_B(sm_A, carried_image().identity);
        add_connections({qApp, mainWindow, logWindow, presenter, sm_A, sm_B});
        sm_B->start();
        QTRY_VERIFY(sm_B->isRunning());
        QTRY_VERIFY(sm_B->configuration().contains(sm_B->B1));
    }

    void cleanup()
    {
        qInstallMessageHandler(nullptr);
        delete sm_B;
        sm_B = nullptr;
        delete sm_A;
        sm_A = nullptr;
        link_.reset();
        delete mainWindow.data();
        delete logWindow.data();
    }

    void status_texts_data()
    {
        QTest::addColumn<QString>("revision");
        QTest::addColumn<QString>("expected");
        QTest::newRow("known revision") << "3.1.0" << "Connected to Vantrel M30 (firmware 3.1.0).";
        QTest::newRow("unknown revision") << "" << "Connected to Vantrel M30 (firmware version unknown).";
        QTest::newRow("revision with a placeholder-like text")
            << "1%1-rc" << "Connected to Vantrel M30 (firmware 1%1-rc).";
        // Text from the device is shown as written, never read as markup.
        QTest::newRow("revision with markup")
            << "1<b>3.1</b><img src=x>" << "Connected to Vantrel M30 (firmware 1<b>3.1</b><img src=x>).";
    }

    void status_texts()
    {
        QFETCH(QString, revision);
        QFETCH(QString, expected);
        connect_device(device(Device::Halkora, revision));
        QTRY_VERIFY(sm_B->configuration().contains(sm_B->B2));
        QCOMPARE(status(), expected);
        QVERIFY(mainWindow->installButton->isEnabled());
    }

    void another_product_shows_only_the_product()
    {
        connect_device(device(Device::Durna, QStringLiteral("1.0")));
        QTRY_VERIFY(sm_B->configuration().contains(sm_B->B8));
        QCOMPARE(status(), QStringLiteral("Connected to Vantrel R7Z (firmware 1.0)."));
        QVERIFY(!mainWindow->installButton->isEnabled());
    }

    // The button is disabled (row 4) before the status line and bar are reset (row 8).
    void upgrade_impossible_disables_the_button_first()
    {
        connect_device(device(Device::Halkora, QStringLiteral("3.1.0")));
        QTRY_VERIFY(sm_B->configuration().contains(sm_B->B2));
        QString status_when_disabled;
        QObject::connect(mainWindow.data(), &MainWindow::downloadModeChanged, mainWindow.data(),
                         [&] { status_when_disabled = status(); });
        emit sm_A->sig_NoDevConn();
        QTRY_VERIFY(sm_B->configuration().contains(sm_B->B1));
        QCOMPARE(status_when_disabled, QStringLiteral("Connected to Vantrel M30 (firmware 3.1.0)."));
        QCOMPARE(status(), no_device_status);
        QVERIFY(!mainWindow->installButton->isEnabled());
        QVERIFY(mainWindow->progressBar->isHidden());
    }

    // The progress of "Upgrading firmware" runs only once the worker has started the
    // download that the flow asked for; a click the flow did not offer (A toggles the
    // button) starts nothing.
    void download_progress_follows_the_download_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("press_a");
        QTest::addColumn<bool>("downloads");
        QTest::newRow("offered (B2)") << "other_revision" << false << true;
        QTest::newRow("A + click, another product (B8)") << "other_product" << true << false;
        QTest::newRow("A + click, blank OTP (B9)") << "blank" << true << false;
    }

    void download_progress_follows_the_download()
    {
        QFETCH(QString, kind);
        QFETCH(bool, press_a);
        QFETCH(bool, downloads);
        DFU::DeviceInfo info = device(kind == QLatin1String("other_product") ? Device::Durna : Device::Halkora,
                                      QStringLiteral("3.1.0"));
        if (kind == QLatin1String("blank")) {
            info = DFU::DeviceInfo();
            info.valid = true;
            info.OTP_info.blank = true;
        }
        connect_device(info);
        QTRY_VERIFY(!sm_B->configuration().contains(sm_B->B1));
        if (press_a)
            QTest::keyClick(mainWindow.data(), Qt::Key_A);
        QTRY_VERIFY(mainWindow->installButton->isEnabled());
        QTest::mouseClick(mainWindow->installButton, Qt::LeftButton);
        QCoreApplication::processEvents();
        ProgressBar* bar = mainWindow->progressBar;
        QVERIFY(!bar->timer->isActive());
        QCOMPARE(sm_B->configuration().contains(sm_B->B3), downloads);
        QCOMPARE(sm_A->get_command(), downloads ? SM_A::Download : SM_A::None);

        // The worker's report that it writes: heeded only for the download B3 asked for.
        emit sm_A->sig_FwDownloading();
        QCoreApplication::processEvents();
        QCOMPARE(bar->timer->isActive(), downloads);
        QCOMPARE(bar->isVisible(), downloads);
        if (downloads)
            QCOMPARE(bar->format(), QStringLiteral("Upgrading firmware"));
    }

    void verification_outcomes_data()
    {
        QTest::addColumn<bool>("matches");
        QTest::newRow("matches") << true;
        QTest::newRow("differs") << false;
    }

    void verification_outcomes()
    {
        QFETCH(bool, matches);
        connect_device(device(Device::Halkora, desired_revision));
        QTRY_VERIFY(sm_B->configuration().contains(sm_B->B4));
        QCOMPARE(mainWindow->progressBar->format(), QStringLiteral("Uploading & verifying"));
        if (matches)
            emit sm_A->sig_FwUploadedMatches();
        else
            emit sm_A->sig_FwUploadedDiffers();
        ProgressBar* bar = mainWindow->progressBar;
        // Nothing was written to this device: it is told as up to date, not as upgraded.
        if (matches) {
            QTRY_VERIFY(sm_B->configuration().contains(sm_B->B6));
            QCOMPARE(bar->format(), QStringLiteral("Up to date. Disconnect USB cable."));
            QCOMPARE(bar->value(), bar->maximum());
            QVERIFY(bar->isVisible());
            QVERIFY(!mainWindow->installButton->isEnabled());
            QCOMPARE(status(), QStringLiteral("Vantrel M30 already runs firmware 3.2.0, verified by reading it back. "
                                              "Nothing was written."));
        } else {
            QTRY_VERIFY(sm_B->configuration().contains(sm_B->B7));
            QVERIFY(bar->isHidden());
            QVERIFY(mainWindow->installButton->isEnabled());
            QVERIFY(mainWindow->installButton->isVisible());
            QCOMPARE(status(), QStringLiteral("FW differs: the firmware read back from Vantrel M30 does not match the "
                                              "image. Click the button to write it again."));
        }
        QVERIFY(!bar->timer->isActive());
    }

    // Q stops the machines: the log goes back to standard error first, even when the
    // log window took it; the running worker ends within the wait, so nothing is forced;
    // a later click starts nothing.
    void q_stops_and_logs_on_standard_error()
    {
        // A worker that lists no device, then pauses far longer than the stop waits: it
        // ends in time only if the stop cuts its pause short.
        link_->commands()[DFU::list] = {QStringLiteral(HELPER_EXIT_WITH), {QStringLiteral("0")}};
        sm_A->rescan_delay_ms = worker_pause_ms;
        sm_A->poll_interval_ms = worker_pause_ms;
        std::atomic<int> a1_entered{0};
        QObject::connect(sm_A, &SM_A::sig_A1_entered, [&a1_entered] { ++a1_entered; });
        sm_A->start();
        // The first pass of the process scans at once; the second A1 pauses.
        QTRY_COMPARE(a1_entered.load(), 2);

        connect_device(device(Device::Halkora, QStringLiteral("3.1.0")));
        QTRY_VERIFY(mainWindow->installButton->isEnabled());
        qInstallMessageHandler(logWindowMessageHandler);
        StderrCapture capture;
        QTest::keyClick(mainWindow.data(), Qt::Key_Q);
        const QString err = QString::fromLocal8Bit(capture.take());
        QVERIFY2(err.contains(QStringLiteral("Msg-handler reset\nTrying to stop sm_A\n")), qPrintable(err));
        QVERIFY2(!err.contains(QStringLiteral("Oops")), qPrintable(err));
        QVERIFY(sm_A->isFinished());
        QTRY_VERIFY(!sm_B->isRunning());
        QVERIFY(sm_A->is_stopping());

        // The window stays, says that nothing is looked for any more, and offers nothing.
        QCOMPARE(status(), QStringLiteral("The tool has stopped looking for devices. Close the window to quit."));
        QVERIFY(!mainWindow->installButton->isEnabled());
        QTest::keyClick(mainWindow.data(), Qt::Key_A);
        QVERIFY(!mainWindow->installButton->isEnabled());
        QVERIFY(mainWindow->isVisible());
        // Late reports of the stopped worker change nothing.
        emit sm_A->sig_DeviceProblem(int(DFU::DeviceProblem::busy));
        QCoreApplication::processEvents();
        QCOMPARE(status(), QStringLiteral("The tool has stopped looking for devices. Close the window to quit."));

        mainWindow->installButton->setEnabled(true);
        QTest::mouseClick(mainWindow->installButton, Qt::LeftButton);
        QVERIFY(!mainWindow->progressBar->timer->isActive());
        QVERIFY(mainWindow->progressBar->isHidden());
    }

    void ctrl_l_toggles_the_log_window_from_both_windows()
    {
        mainWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(mainWindow.data()));
        QTest::keyClick(mainWindow.data(), Qt::Key_L, Qt::ControlModifier);
        QTRY_VERIFY(logWindow->dialog->isVisible());
        logWindow->dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(logWindow->dialog));
        QTest::keyClick(logWindow->dialog, Qt::Key_L, Qt::ControlModifier);
        QTRY_VERIFY(!logWindow->dialog->isVisible());
    }

    // A device that is there but cannot be used: said in the status line (or, for two
    // devices, in the reason line) while the flow has no device, told to assistive
    // technology (through the status line's accessible name, whose change Qt announces),
    // and gone when the worker reports the problem over.
    void device_problem_shown_until_over_data()
    {
        QTest::addColumn<int>("problem");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no access") << int(DFU::DeviceProblem::no_access)
                                   << "A device is connected, but you have no permission to use it. Install the rule "
                                      "/usr/lib/udev/rules.d/70-vantrel-dfu.rules (in the package), then reconnect it."
                                   << QString();
        QTest::newRow("busy") << int(DFU::DeviceProblem::busy)
                              << "A device is connected, but another program is using it. Close that program (e.g. "
                                 "another dfu-util or upgrade tool)."
                              << QString();
        // One message, without the cable hint.
        QTest::newRow("two devices")
            << int(DFU::DeviceProblem::several_devices)
            << "More than one DFU device is connected. Disconnect all but the one to upgrade." << QString();
    }

    void device_problem_shown_until_over()
    {
        QFETCH(int, problem);
        QFETCH(QString, status);
        QFETCH(QString, reason);
        emit sm_A->sig_DeviceProblem(problem);
        QCOMPARE(this->status(), status);
        QCOMPARE(this->reason(), reason);
        // Heard once the views that follow at once have come, by the line that shows then.
        auto read_out = [] {
            QAccessibleInterface* line = QAccessible::queryAccessibleInterface(mainWindow->statusLabel);
            return line ? line->text(QAccessible::Name) : QString();
        };
        QTRY_COMPARE(read_out(), QStringLiteral("Status: ") + status);

        emit sm_A->sig_DeviceProblem(int(DFU::DeviceProblem::none));
        QCOMPARE(this->status(), no_device_status);
        QCOMPARE(this->reason(), QString());

        // While a device is connected, the flow's own texts stand.
        connect_device(device(Device::Halkora, QStringLiteral("3.1.0")));
        QTRY_VERIFY(sm_B->configuration().contains(sm_B->B2));
        emit sm_A->sig_DeviceProblem(problem);
        QCOMPARE(this->status(), QStringLiteral("Connected to Vantrel M30 (firmware 3.1.0)."));
        QCOMPARE(this->reason(), QString());
    }

    // Why nothing is offered, in a line of its own; the status line keeps its text, and
    // the line goes when the device does.
    void why_no_upgrade_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("blank");
        QTest::addColumn<QString>("reason");
        QTest::newRow("other product") << int(Device::Durna) << false
                                       << "No upgrade: this firmware is for Vantrel M30 Plus / Vantrel M30 only.";
        QTest::newRow("unknown product") << int(Device::Unknown) << false
                                         << "No upgrade: this firmware is for Vantrel M30 Plus / Vantrel M30 only.";
        QTest::newRow("blank identity") << int(Device::Undefined) << true
                                        << "No upgrade: please send this device to Vantrel service.";
    }

    void why_no_upgrade()
    {
        QFETCH(int, type);
        QFETCH(bool, blank);
        QFETCH(QString, reason);
        DFU::DeviceInfo info = device(Device::Type(type), QStringLiteral("1.0"));
        info.OTP_info.blank = blank;
        connect_device(info);
        QTRY_VERIFY(sm_B->configuration().contains(blank ? sm_B->B9 : sm_B->B8));
        QCOMPARE(this->reason(), reason);
        QVERIFY(!mainWindow->installButton->isEnabled());
        emit sm_A->sig_NoDevConn();
        QTRY_VERIFY(sm_B->configuration().contains(sm_B->B1));
        QCOMPARE(this->reason(), QString());
    }

    // The worker's progress takes over from the clock and never moves the bar back.
    void download_progress_follows_the_worker()
    {
        connect_device(device(Device::Halkora, QStringLiteral("3.1.0")));
        QTRY_VERIFY(mainWindow->installButton->isEnabled());
        QTest::mouseClick(mainWindow->installButton, Qt::LeftButton);
        QTRY_VERIFY(sm_B->configuration().contains(sm_B->B3));
        // The clock's run starts when the worker reports that it writes.
        emit sm_A->sig_FwDownloading();
        ProgressBar* bar = mainWindow->progressBar;
        QTRY_VERIFY(bar->timer->isActive());
        emit sm_A->sig_progress(30);
        QVERIFY(!bar->timer->isActive());
        QCOMPARE(bar->value(), 30);
        emit sm_A->sig_progress(20);
        QCOMPARE(bar->value(), 30);
        emit sm_A->sig_progress(100);
        QCOMPARE(bar->value(), 100);
        QCOMPARE(bar->format(), QStringLiteral("Upgrading firmware"));
    }

    // A whole upgrade through the wiring: while the device restarts after the write the
    // window says so (never the cable hint), and only the verified read-back says "Done".
    void upgrade_told_from_write_to_verification()
    {
        connect_device(device(Device::Halkora, QStringLiteral("3.1.0")));
        QTRY_VERIFY(mainWindow->installButton->isEnabled());
        QTest::mouseClick(mainWindow->installButton, Qt::LeftButton);
        QTRY_VERIFY(sm_B->configuration().contains(sm_B->B3));
        emit sm_A->sig_FwDownloading();
        QTRY_VERIFY(mainWindow->progressBar->isVisible());
        QVERIFY(mainWindow->installButton->isHidden());
        QCOMPARE(status(), QStringLiteral("Writing firmware 3.2.0 to Vantrel M30. Do not disconnect the device."));

        emit sm_A->sig_FwDownloaded();
        emit sm_A->sig_NoDevConn();
        QTRY_VERIFY(sm_B->configuration().contains(sm_B->B1));
        QTRY_VERIFY2(status().startsWith(QLatin1String("Firmware written. Waiting for the device to restart for "
                                                       "verification")),
                     qPrintable(status()));
        QVERIFY(mainWindow->progressBar->isHidden());

        connect_device(device(Device::Halkora, desired_revision));
        QTRY_VERIFY(sm_B->configuration().contains(sm_B->B4));
        QCOMPARE(status(), QStringLiteral("Firmware written. Reading it back from Vantrel M30 to verify it — do not "
                                          "disconnect it."));
        emit sm_A->sig_FwUploadedMatches();
        QTRY_VERIFY(sm_B->configuration().contains(sm_B->B6));
        QCOMPARE(status(), QStringLiteral("Vantrel M30 upgraded to firmware 3.2.0 and verified."));
        QCOMPARE(mainWindow->progressBar->format(), QStringLiteral("Done. Disconnect USB cable."));
        QCOMPARE(mainWindow->progressBar->value(), mainWindow->progressBar->maximum());
    }

    // A write that failed is told in place of the reason and status lines, whatever the
    // flow shows meanwhile, until the upgrade is clicked again or the device goes.
    void failed_write_is_told_until_clicked_or_gone()
    {
        const QString told = QStringLiteral(
            "The firmware was not written. The device will not start normally until an upgrade succeeds. "
            "It stays in its bootloader: keep it connected, or reconnect it while pressing \"Settings\", and "
            "click again.");
        connect_device(device(Device::Halkora, QStringLiteral("3.1.0")));
        QTRY_VERIFY(mainWindow->installButton->isEnabled());
        QTest::mouseClick(mainWindow->installButton, Qt::LeftButton);
        QTRY_VERIFY(sm_B->configuration().contains(sm_B->B3));
        emit sm_A->sig_FwDownloading();
        QTRY_VERIFY(mainWindow->progressBar->isVisible());

        emit sm_A->sig_FwWriteFailed();
        QTRY_VERIFY(mainWindow->noticeShown());
        QCOMPARE(mainWindow->noticeLabel->text(), told);
        QVERIFY(mainWindow->progressBar->isHidden());
        // The worker reads the device again: the flow offers the upgrade anew, beneath the notice.
        emit sm_A->sig_NoDevConn();
        QTRY_VERIFY(sm_B->configuration().contains(sm_B->B1));
        connect_device(device(Device::Halkora, QString()));
        QTRY_VERIFY(sm_B->configuration().contains(sm_B->B2));
        QVERIFY(mainWindow->noticeShown());
        QVERIFY(mainWindow->installButton->isEnabled());
        QCOMPARE(status(), QStringLiteral("Connected to Vantrel M30 (firmware version unknown)."));

        // Clicked again: the notice goes.
        QTest::mouseClick(mainWindow->installButton, Qt::LeftButton);
        QTRY_VERIFY(!mainWindow->noticeShown());
        QVERIFY(mainWindow->statusLabel->isVisible());

        // Failed again, then the device goes.
        emit sm_A->sig_FwWriteFailed();
        QTRY_VERIFY(mainWindow->noticeShown());
        emit sm_A->sig_FwWriteFailureOver();
        QTRY_VERIFY(!mainWindow->noticeShown());
    }

    void no_status_line_is_no_crash()
    {
        mainWindow->statusLabel = nullptr;
        connect_device(device(Device::Halkora, QStringLiteral("3.1.0")));
        QTRY_VERIFY(sm_B->configuration().contains(sm_B->B2));
        emit sm_A->sig_NoDevConn();
        QTRY_VERIFY(sm_B->configuration().contains(sm_B->B1));
    }
};

QTEST_MAIN(TestConnections)
#include "test_connections.moc"
