// Connects the flow machine's outcomes to the window: status texts, install button,
// progress bar, the stop keys and the log window's shortcut.
#include "app/connections.h"

#include "app/app_objects.h"
#include "app/program_end.h"
#include "app/user_texts.h"
#include "device/product.h"
#include "dfu/device_problem.h"
#include "gui/install_button.h"
#include "gui/log_window.h"
#include "gui/log_window_dialog.h"
#include "gui/main_window.h"
#include "gui/progress_bar.h"
#include "gui/settings.h"
#include "sm/sm_a.h"
#include "sm/sm_b.h"

#include <QApplication>
#include <QDebug>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

namespace {

constexpr double download_progress_s = 60.0;
constexpr double verify_progress_s = 0.5;

QString product()
{
    return sm_B->device_info.OTP_info.product_name();
}

void set_status(QString const& text)
{
    // A layout without a created status line has nowhere to show the status.
    if (mainWindow && mainWindow->statusLabel)
        mainWindow->showStatus(text);
}

void set_reason(QString const& text)
{
    if (mainWindow)
        mainWindow->showReason(text);
}

QString carried_product()
{
    Device::ProductInfo carried;
    carried.type = settings.desired_ID;
    // The catalogue's full name may list several names on lines of their own.
    return carried.product_name_full().replace(QLatin1String("<br>"), QLatin1String(" / "));
}

void other_product()
{
    const QString found = product();
    const Device::Type type = sm_B->device_info.OTP_info.product.type;
    if (found.isEmpty() || type == Device::Unknown || type == Device::Invalid || type == Device::Undefined)
        set_reason(QStringLiteral("No upgrade: this firmware is for the %1 only, and this device's product is unknown.")
                       .arg(carried_product()));
    else
        set_reason(QStringLiteral("No upgrade: this firmware is for the %1 only, not for the %2.")
                       .arg(carried_product(), found));
}

void blank_identity()
{
    // A service build offers the upgrade to such a device: there is nothing to explain.
    if (!mainWindow || mainWindow->downloadMode)
        return;
    set_reason(QStringLiteral("No upgrade: this device has no product identity (its OTP area is blank)."));
}

// What keeps a device that is there from being used goes to the status line while the
// flow has no device; its end gives the line back to the layout's text.
void device_problem(int problem_number)
{
    const auto problem = static_cast<DFU::DeviceProblem>(problem_number);
    const bool no_device = sm_B && sm_B->configuration().contains(sm_B->B1);
    if (!no_device)
        return;
    set_reason(DFU::problem_reason_text(problem));
    const QString text = DFU::problem_status_text(problem);
    set_status(text.isEmpty() ? settings.gui.text(QStringLiteral("status_noDev")) : status_like_layout(text));
}

void reset_message_handler()
{
    qInstallMessageHandler(nullptr);
    qInfo() << "Msg-handler reset";
}

void device_connected()
{
    set_status(settings.gui.text(QStringLiteral("status_devConn")).arg(product()));
}

void show_connected_device()
{
    const QString revision = sm_B->device_info.FW_revision;
    if (revision.isEmpty())
        set_status(settings.gui.text(QStringLiteral("status_devRevUnknown")).arg(product()));
    else
        // The revision comes from the device: shown as written, never as markup.
        set_status(settings.gui.text(QStringLiteral("status_devRev")).arg(product(), revision.toHtmlEscaped()));
}

void no_usable_device()
{
    set_status(settings.gui.text(QStringLiteral("status_noDev")));
    mainWindow->progressBar->setFormat(QStringLiteral("This text should not be visible!"));
    mainWindow->progressBar->hide();
}

void follow_progress(int percent)
{
    if (mainWindow && mainWindow->progressBar)
        mainWindow->progressBar->follow(percent);
}

void upgrading()
{
    mainWindow->progressBar->startAutoProgress(QStringLiteral("Upgrading firmware"), download_progress_s);
}

void verifying()
{
    mainWindow->progressBar->startAutoProgress(QStringLiteral("Uploading & verifying"), verify_progress_s);
}

void upgrade_done()
{
    ProgressBar* bar = mainWindow->progressBar;
    bar->timer->stop();
    bar->setValue(bar->maximum());
    bar->setFormat(QStringLiteral("Done. Disconnect USB cable."));
    show_connected_device();
}

void verification_failed()
{
    show_connected_device();
    ProgressBar* bar = mainWindow->progressBar;
    bar->timer->stop();
    bar->setValue(bar->minimum());
    bar->setFormat(QStringLiteral("FW differs"));
    bar->hide();
}

// A write that failed is told until the device goes or the upgrade is clicked again.
void write_failed()
{
    if (!mainWindow)
        return;
    ProgressBar* bar = mainWindow->progressBar;
    bar->timer->stop();
    bar->hide();
    mainWindow->showNotice(UserTexts::write_failed_notice(!(sm_A && sm_A->is_stopping())));
}

void write_failure_over()
{
    if (mainWindow)
        mainWindow->clearNotice();
}

void toggle_log_window()
{
    if (logWindow)
        logWindow->toggle_visibility(mainWindow ? mainWindow.data() : nullptr);
}

} // namespace

QString status_like_layout(QString const& text)
{
    return QStringLiteral("<span style=\"color:#000000; font-size:9pt\">%1</span>")
        .arg(text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
}

ProgramEnd* add_connections(QApplication* app)
{
    MainWindow* window = mainWindow.data();
    auto* end = new ProgramEnd(window);
    QObject::connect(window, &MainWindow::finished, reset_message_handler);
    QObject::connect(window, &MainWindow::finished, sm_B, &QStateMachine::stop);
    QObject::connect(window, &MainWindow::finished, end, &ProgramEnd::stop_keys);
    QObject::connect(sm_B, &QState::finished, app, &QCoreApplication::quit);
    QObject::connect(sm_B, &SM_B::sig_UpgradeImpossible, window, &MainWindow::disableDownload);
    QObject::connect(sm_B, &SM_B::sig_UpgradePossible, window, &MainWindow::enableDownload);
    QObject::connect(sm_B, &SM_B::sig_DeviceConnected, device_connected);
    QObject::connect(sm_B, &SM_B::sig_DifferingRevision, show_connected_device);
    QObject::connect(sm_B, &SM_B::sig_UpgradeImpossible, window, no_usable_device);
    QObject::connect(window->installButton, &QAbstractButton::clicked, sm_B, &SM_B::do_download);
    // Not on the click: a click starts a download only where the flow offered one.
    QObject::connect(sm_B, &SM_B::sig_FwDownloading, upgrading);
    QObject::connect(sm_B, &SM_B::sig_UploadingVerifying, verifying);
    QObject::connect(sm_B, &SM_B::sig_FwMatches, upgrade_done);
    QObject::connect(sm_B, &SM_B::sig_FwDiffers, verification_failed);
    // The worker's reports come from its thread: the window's thread handles them.
    QObject::connect(sm_A, &SM_A::sig_progress, window, follow_progress);
    QObject::connect(sm_A, &SM_A::sig_DeviceProblem, window, device_problem);
    QObject::connect(sm_A, &SM_A::sig_FwWriteFailed, window, write_failed);
    QObject::connect(sm_A, &SM_A::sig_FwWriteFailureOver, window, write_failure_over);
    QObject::connect(sm_B, &SM_B::sig_DoDownload, window, write_failure_over);
    QObject::connect(sm_B->B1, &QState::entered, window, [] { set_reason(QString()); });
    QObject::connect(sm_B->B8, &QState::entered, window, other_product);
    QObject::connect(sm_B->B9, &QState::entered, window, blank_identity);

    const QKeySequence ctrl_l(Qt::CTRL | Qt::Key_L);
    auto* main_shortcut = new QShortcut(ctrl_l, window, nullptr, nullptr, Qt::WindowShortcut);
    QObject::connect(main_shortcut, &QShortcut::activated, toggle_log_window);
    if (logWindow) {
        auto* log_shortcut = new QShortcut(ctrl_l, logWindow->dialog, nullptr, nullptr, Qt::WindowShortcut);
        QObject::connect(log_shortcut, &QShortcut::activated, toggle_log_window);
    }
    return end;
}
