// Connects the flow machine and the worker to the presenter, which decides what the window
// says, and the window's controls back to the flow: install button, stop keys, log window.
#include "app/connections.h"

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
#include <QPointer>
#include <QShortcut>
#include <QTextDocumentFragment>

namespace {

void reset_message_handler()
{
    qInstallMessageHandler(nullptr);
    qInfo() << "Msg-handler reset";
}

// Ctrl+L shows or hides the log window, from the main window and from the log window itself.
void add_shortcuts(MainWindow* window, LogWindow* log_window)
{
    const QKeySequence ctrl_l(Qt::CTRL | Qt::Key_L);
    QPointer<MainWindow> main_window(window);
    QPointer<LogWindow> log(log_window);
    auto toggle_log_window = [log, main_window] {
        if (log)
            log->toggle_visibility(main_window.data());
    };
    auto* main_shortcut = new QShortcut(ctrl_l, window, nullptr, nullptr, Qt::WindowShortcut);
    QObject::connect(main_shortcut, &QShortcut::activated, toggle_log_window);
    if (log_window) {
        auto* log_shortcut = new QShortcut(ctrl_l, log_window->dialog, nullptr, nullptr, Qt::WindowShortcut);
        QObject::connect(log_shortcut, &QShortcut::activated, toggle_log_window);
    }
}

// The layout's text of an id, translated, as the plain words it shows.
QString layout_words(Settings::Settings const& settings, QString const& id)
{
    return QTextDocumentFragment::fromHtml(translated_layout_text(settings.gui.text(id))).toPlainText().trimmed();
}

} // namespace

Presenter* make_presenter(MainWindow* window, Settings::Settings const& settings, int return_limit_ms)
{
    ScreenModel initial;
    initial.cable_hint = layout_words(settings, QStringLiteral("status_noDev"));
    initial.start_caption = layout_words(settings, QStringLiteral("8b2"));
    initial.carried_type = settings.desired_ID;
    initial.carried_revision = settings.desired_revision;
    initial.return_limit_s = return_limit_ms / 1000;
    return new Presenter(window, initial, window);
}

ProgramEnd* add_connections(WindowParts const& parts)
{
    MainWindow* window = parts.window;
    SM_A* sm_A = parts.worker;
    SM_B* sm_B = parts.flow;
    LogWindow* log_window = parts.log_window;
    auto* end = new ProgramEnd(window, sm_A, sm_B, parts.presenter);
    QObject::connect(window, &MainWindow::finished, reset_message_handler);
    add_shortcuts(window, log_window);
    // A tool that cannot work has no worker and no flow: the window only says why.
    if (!sm_A || !sm_B) {
        QObject::connect(window, &MainWindow::finished, end, &ProgramEnd::stop_keys);
        return end;
    }
    QObject::connect(window, &MainWindow::finished, sm_B, &QStateMachine::stop);
    QObject::connect(window, &MainWindow::finished, end, &ProgramEnd::stop_keys);
    QObject::connect(sm_B, &QState::finished, parts.app, &QCoreApplication::quit);
    QObject::connect(sm_B, &SM_B::sig_UpgradeImpossible, window, &MainWindow::disableDownload);
    QObject::connect(sm_B, &SM_B::sig_UpgradePossible, window, &MainWindow::enableDownload);
    QObject::connect(window->installButton, &QAbstractButton::clicked, sm_B, &SM_B::do_download);

    // What the window says: the flow's outcomes and the worker's reports, through the
    // presenter. The worker's reports come from its thread: the window's thread takes them.
    Presenter* shown = parts.presenter;
    QObject::connect(sm_B, &SM_B::sig_NoDevice, shown, &Presenter::no_device);
    QObject::connect(sm_B, &SM_B::sig_DeviceConnected, shown,
                     [shown, sm_B] { shown->device_connected(sm_B->device_info, sm_B->judgement); });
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
    // The written device is waited for, and what is listed in its place meanwhile.
    QObject::connect(sm_A, &SM_A::sig_WaitingForWrittenDevice, shown, &Presenter::waiting_for_written_device);
    QObject::connect(sm_A, &SM_A::sig_OthersWhileWaiting, shown, &Presenter::others_while_waiting);
    QObject::connect(sm_A, &SM_A::sig_WrittenDeviceNotBack, shown, &Presenter::written_device_not_back);
    QObject::connect(window->installButton, &QAbstractButton::clicked, shown, &Presenter::install_pressed);
    return end;
}
