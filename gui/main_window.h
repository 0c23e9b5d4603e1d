// The fixed-size main window: background, labels, install button, progress bar, circles.
#pragma once

#include "gui/settings.h"
#include "present/screen_surface.h"

#include <QLabel>
#include <QMainWindow>
#include <QTimer>

#include <memory>
#include <vector>

class InstallButton;
class LabelTurns;
class ProgressBar;

class MainWindow : public QMainWindow, public ScreenSurface {
    Q_OBJECT
public:
    MainWindow(Settings::Settings const* settings, QWidget* parent);
    ~MainWindow() override;

    void setupGeometry();

    Settings::Settings const* settings;
    // The status line (the label of "status_noDev"); null while no such label exists. It
    // takes turns with copies to be heard again (gui/label_turns.h): this is the one that
    // shows now.
    QLabel* statusLabel;
    // A line of its own, just above the status line, that says why no upgrade is
    // offered; hidden while it has nothing to say.
    QLabel* reasonLabel = nullptr;
    // A notice that must not be missed (a write that failed): it takes the place of the
    // reason and status lines, which go on being updated beneath it, until it is cleared.
    // It takes turns with copies too.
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
    // Sets the status line's plain text, in the look of its severity; its accessible name is
    // `spoken` (the text when empty), titled "Status:" or "Error:".
    void showStatus(QString const& text, QString const& spoken = QString(),
                    ScreenView::Severity severity = ScreenView::Severity::Normal);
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
    // focus goes. What the view says (present/heard.h) is heard once each time it changes:
    // the focus goes freshly to a widget that carries it (see gui/label_turns.h).
    void show_screen(ScreenView const& view) override;
    // How far the running phase has come, as its tool reports it.
    void show_progress(int percent) override;

public:
    // Made by the factory once the lines are in place.
    void make_turns();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The widget that the focus goes to for `focus`: the notice while it shows, the button
    // or the bar where asked and shown, the status line otherwise.
    QWidget* focus_target(ScreenView::Focus focus) const;
    // Gives the focus to the target so that a screen reader says it afresh; a line that has
    // it already hands it to its next copy.
    void make_heard();
    // Names `label` (the status line or the notice) `name`, or keeps that for its next copy
    // while it has the focus.
    void name_line(QLabel* label, QString const& name, QString* next_name);
    // The status line and the notice, where they do not have the focus, carry their words.
    void name_lines_without_focus();
    // Gives the focus to the status line or the notice, named as it is to be heard.
    void focus_line(QLabel* label, QString const& next_name);

    // Where the last shown screen put the focus; it moves again only when that changes.
    ScreenView::Focus shown_focus_ = ScreenView::Focus::Status;
    bool notice_shown_for_focus_ = false;
    bool offering_stopped = false;
    // What the last shown screen said, as a screen reader was given it.
    QString heard_;
    // The accessible names the status line and the notice are to carry next: a line that
    // has the focus keeps the words it was heard with until its next copy takes over.
    QString status_name_;
    QString notice_name_;
    // What is to be heard waits this long for the views that follow at once (a device
    // taken, then judged): the one that stands is said, once.
    QTimer* hear_after_;
    ScreenView::Focus heard_focus_ = ScreenView::Focus::Status;
    std::unique_ptr<LabelTurns> status_turns_;
    std::unique_ptr<LabelTurns> notice_turns_;
};

MainWindow* MainWindow_factory(Settings::Settings const* settings, QWidget* parent, bool simulatorInUse);
void add_labels(Settings::Settings const* settings, MainWindow* window, bool simulatorInUse);
void add_circles(std::vector<Settings::CircleData> const& circles, QWidget* parent);
void add_reason_line(MainWindow* window);
void add_notice(MainWindow* window);
// The layout file's texts are translated run by run: each run of text between markup, in
// the context "Layout"; markup, placeholders and surrounding white space stay as written.
QString translated_layout_text(QString const& text);
