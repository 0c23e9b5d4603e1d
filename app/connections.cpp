// Connects the flow machine and the worker to the presenter, which decides what the window
// says, and the window's controls back to the flow: install button, stop keys, log window.
#include "app/connections.h"

#include "app/app_objects.h"
#include "app/program_end.h"
#include "gui/install_button.h"
#include "gui/log_window.h"
#include "gui/log_window_dialog.h"
#include "gui/main_window.h"
#include "gui/settings.h"
#include "present/presenter.h"
#include "sm/sm_a.h"
#include "sm/sm_b.h"

#include <QApplication>
#include <QDebug>
#include <QKeySequence>
#include <QShortcut>
#include <QTextDocumentFragment>

namespace {

void reset_message_handler()
{
    qInstallMessageHandler(nullptr);
    qInfo() << "Msg-handler reset";
}

void toggle_log_window()
{
    if (logWindow)
        logWindow->toggle_visibility(mainWindow ? mainWindow.data() : nullptr);
}

// The layout's text of an id, translated, as the plain words it shows.
QString layout_words(QString const& id)
{
    return QTextDocumentFragment::fromHtml(translated_layout_text(settings.gui.text(id))).toPlainText().trimmed();
}

} // namespace

Presenter* make_presenter(MainWindow* window)
{
    ScreenModel initial;
    initial.cable_hint = layout_words(QStringLiteral("status_noDev"));
    initial.start_caption = layout_words(QStringLiteral("8b2"));
    initial.carried_type = settings.desired_ID;
    initial.carried_revision = settings.desired_revision;
    return new Presenter(window, initial, window);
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
    QObject::connect(window->installButton, &QAbstractButton::clicked, sm_B, &SM_B::do_download);

    // What the window says: the flow's outcomes and the worker's reports, through the
    // presenter. The worker's reports come from its thread: the window's thread takes them.
    Presenter* shown = presenter;
    QObject::connect(sm_B, &SM_B::sig_NoDevice, shown, &Presenter::no_device);
    QObject::connect(sm_B, &SM_B::sig_DeviceConnected, shown, [shown] { shown->device_connected(sm_B->device_info); });
    QObject::connect(sm_B, &SM_B::sig_UpgradePossible, shown, &Presenter::upgrade_possible);
    QObject::connect(sm_B, &SM_B::sig_UpgradeImpossible, shown, &Presenter::upgrade_impossible);
    QObject::connect(sm_B, &SM_B::sig_DifferingRevision, shown, &Presenter::differing_revision);
    QObject::connect(sm_B, &SM_B::sig_InvalidProduct, shown, &Presenter::invalid_product);
    // Not on the click: a click starts a download only where the flow offered one.
    QObject::connect(sm_B, &SM_B::sig_FwDownloading, shown, &Presenter::downloading);
    QObject::connect(sm_B, &SM_B::sig_UploadingVerifying, shown, &Presenter::verifying);
    QObject::connect(sm_B, &SM_B::sig_FwMatches, shown, &Presenter::matches);
    QObject::connect(sm_B, &SM_B::sig_FwDiffers, shown, &Presenter::differs);
    QObject::connect(sm_A, &SM_A::sig_FwWriteFailed, shown, &Presenter::write_failed);
    QObject::connect(sm_A, &SM_A::sig_FwDownloaded, shown, &Presenter::download_ended);
    // A failed write is told until its device goes or the upgrade is clicked again.
    QObject::connect(sm_A, &SM_A::sig_FwWriteFailureOver, shown, &Presenter::write_failure_over);
    QObject::connect(sm_B, &SM_B::sig_DoDownload, shown, &Presenter::write_failure_over);
    QObject::connect(sm_A, &SM_A::sig_progress, shown, &Presenter::progress);
    QObject::connect(sm_A, &SM_A::sig_DeviceProblem, shown, &Presenter::device_problem);
    QObject::connect(window->installButton, &QAbstractButton::clicked, shown, &Presenter::install_pressed);

    const QKeySequence ctrl_l(Qt::CTRL | Qt::Key_L);
    auto* main_shortcut = new QShortcut(ctrl_l, window, nullptr, nullptr, Qt::WindowShortcut);
    QObject::connect(main_shortcut, &QShortcut::activated, toggle_log_window);
    if (logWindow) {
        auto* log_shortcut = new QShortcut(ctrl_l, logWindow->dialog, nullptr, nullptr, Qt::WindowShortcut);
        QObject::connect(log_shortcut, &QShortcut::activated, toggle_log_window);
    }
    return end;
}
