// The fixed-size main window: background, labels, install button, progress bar, circles.
#pragma once

#include "gui/settings.h"

#include <QLabel>
#include <QMainWindow>

#include <vector>

class InstallButton;
class ProgressBar;

class MainWindow : public QMainWindow {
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
    // Sets the status line's text and tells assistive technology that it changed.
    void showStatus(QString const& text);
    // Shows why no upgrade is offered; an empty text hides the line.
    void showReason(QString const& text);
    // Shows a notice in place of the reason and status lines; plain text, line feeds break lines.
    void showNotice(QString const& text);
    // Gives the place back to the reason and status lines, as they now read.
    void clearNotice();
    bool noticeShown() const;
    // For good: the install button is disabled and stays so, whatever asks for it.
    void stopOffering();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool offering_stopped = false;
};

MainWindow* MainWindow_factory(Settings::Settings const* settings, QWidget* parent, bool simulatorInUse);
void add_labels(Settings::Settings const* settings, MainWindow* window, bool simulatorInUse);
void add_circles(std::vector<Settings::CircleData> const& circles, QWidget* parent);
void add_reason_line(MainWindow* window);
void add_notice(MainWindow* window);
