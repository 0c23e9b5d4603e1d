// A progress bar that fills over a given time (short of full) and reports when the time is up, or follows reported progress.
#pragma once

#include <QElapsedTimer>
#include <QProgressBar>
#include <QString>
#include <QTimer>

#include <functional>

class ProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget* parent);

    void setup_GUI();

    int steps = 1;
    int minInterval = 50;
    QTimer* timer;
    // Measures the elapsed time of the current run.
    QElapsedTimer clock;
    int durationMs = 10000;
    // True once the current run follows reported progress instead of the clock.
    bool following = false;
    // Where the elapsed milliseconds of a run come from; the default reads `clock`.
    // Tests replace it to drive the bar without waiting.
    std::function<qint64()> elapsed_ms_source;

signals:
    void finished();

public slots:
    void startAutoProgress(QString format, double duration);
    void startAutoProgress(QString format);
    void startAutoProgress();
    void increase();
    // Shows progress that the work itself reports, 0 to 100. The first report of a run
    // stops the time-driven guess; the bar never moves back. Where the guess ran ahead of
    // the first report, the reports still to come fill the rest of the bar, so that it
    // keeps moving and is full when the work is.
    void follow(int percent);
    // Ends the run full, with its final caption.
    void show_full(QString const& caption);
    // Ends the run and hides the bar.
    void put_away();

public:
    // Whether a run with this caption is going on (started and not yet put away or ended full).
    bool running_phase(QString const& caption) const;

private:
    qint64 elapsed_ms() const;
    // The caption is also the bar's name for assistive technology, so that what it shows
    // is what a screen reader says.
    void set_caption(QString const& caption);
    bool running_ = false;

    // What the bar showed, and what the work reported, when the reports took over.
    int follow_base_value_ = 0;
    int follow_base_percent_ = 0;
};
