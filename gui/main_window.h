// The fixed-size main window: background, labels, install button, progress bar, circles.
#pragma once

#include "gui/settings.h"
#include "present/screen_surface.h"

#include <QLabel>
#include <QMainWindow>

#include <vector>

class InstallButton;
class ProgressBar;

class MainWindow : public QMainWindow, public ScreenSurface {
    Q_OBJECT
public:
    MainWindow(Settings::Settings const* settings, QWidget* parent);

    void setupGeometry();

    Settings::Settings const* settings;
    // The status line (the label of "status_noDev"); null while no such label exists.
    QLabel* statusLabel;
    // A line of its own, just above the status line, that says why no upgrade is
    // offered; hidden while it has nothing to say.
    QLabel* reasonLabel = nullptr;
    // A notice that must not be missed (a write that failed): it takes the place of the
    // reason and status lines, which go on being updated beneath it, until it is cleared.
    QLabel* noticeLabel = nullptr;
    bool downloadMode;
    double scale;
    InstallButton* installButton;
    ProgressBar* progressBar;

signals:
    void finished();
    void downloadModeChanged();

public slots:
    void enableDownload();
    void disableDownload();
    void toggleDownload();
    void updateDownloadMode();
    // Sets the status line's plain text and tells assistive technology that it changed
    // (`spoken`, when given, is what it is told instead).
    void showStatus(QString const& text, QString const& spoken = QString());
    // Shows why no upgrade is offered; an empty text hides the line.
    void showReason(QString const& text);
    // Shows a notice in place of the reason and status lines; plain text, line feeds break lines.
    void showNotice(QString const& text);
    // Gives the place back to the reason and status lines, as they now read.
    void clearNotice();
    bool noticeShown() const;
    // For good: the install button is disabled and stays so, whatever asks for it.
    void stopOffering();
    // Shows what the presenter decided: status and reason lines or a notice in their
    // place, the button's caption, the bar in the button's place, and where the keyboard
    // focus goes.
    void show_screen(ScreenView const& view) override;
    // How far the running phase has come, as its tool reports it.
    void show_progress(int percent) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Where the last shown screen put the focus; it moves again only when that changes.
    ScreenView::Focus shown_focus_ = ScreenView::Focus::Status;
    bool notice_shown_for_focus_ = false;
    bool offering_stopped = false;
};

MainWindow* MainWindow_factory(Settings::Settings const* settings, QWidget* parent, bool simulatorInUse);
void add_labels(Settings::Settings const* settings, MainWindow* window, bool simulatorInUse);
void add_circles(std::vector<Settings::CircleData> const& circles, QWidget* parent);
void add_reason_line(MainWindow* window);
void add_notice(MainWindow* window);
// The layout file's texts are translated run by run: each run of text between markup, in
// the context "Layout"; markup, placeholders and surrounding white space stay as written.
QString translated_layout_text(QString const& text);
