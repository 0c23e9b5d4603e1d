// A progress bar that fills over a given time (short of full) and reports when the time is up, or follows reported progress.
#include "gui/progress_bar.h"

#include <algorithm>
#include <limits>

namespace {

const char* const progress_bar_style_sheet = R"(
QProgressBar {
    border: 2px solid grey;
    border-radius: 5px;
    text-align: center;
}

QProgressBar::chunk {
    background-color: rgba(160,240,140,100%);
    width: 5px;
}
)";

constexpr int progress_min_duration_ms = 1;

// Where a reported percentage puts the bar, when the reports took over at
// `base_percent` while the bar showed `base_value`.
int shown_value(int percent, int base_value, int base_percent, int minimum, int maximum)
{
    if (base_value <= base_percent)
        return percent;
    if (base_percent >= maximum)
        return maximum;
    const double share = double(percent - base_percent) / double(maximum - base_percent);
    return std::clamp(base_value + static_cast<int>(share * (maximum - base_value)), minimum, maximum);
}

} // namespace

ProgressBar::ProgressBar(QWidget* parent)
    : QProgressBar(parent)
    , timer(new QTimer(this))
{
    setup_GUI();
    // Reachable from the keyboard while it shows, so that focus can rest on it. Its name
    // follows its caption once a phase shows one.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(tr("Upgrade progress"));
    connect(timer, &QTimer::timeout, this, &ProgressBar::increase);
}

void ProgressBar::setup_GUI()
{
    setRange(0, 100);
    setStyleSheet(QString::fromLatin1(progress_bar_style_sheet));
}

void ProgressBar::startAutoProgress(QString format, double duration)
{
    timer->stop();
    setValue(minimum());
    set_caption(format);
    // A negative duration (or not-a-number) keeps the previous one.
    if (duration >= 0)
        durationMs = static_cast<int>(std::clamp(duration * 1000, double(progress_min_duration_ms),
                                                 double(std::numeric_limits<int>::max())));
    startAutoProgress();
}

void ProgressBar::startAutoProgress(QString format)
{
    startAutoProgress(format, -1.0);
}

void ProgressBar::startAutoProgress()
{
    steps = std::max(1, maximum() - minimum());
    following = false;
    setValue(minimum());
    timer->setInterval(std::max(minInterval, durationMs / steps));
    timer->start();
    clock.start();
    running_ = true;
    show();
}

void ProgressBar::increase()
{
    // Once the work reports its progress, the clock's guess has no say.
    if (following)
        return;
    // The clock only guesses: full is said by the work itself (follow) or by the caller.
    const int ceiling = maximum() - 1;
    setValue(std::min(ceiling, static_cast<int>(steps * (static_cast<double>(elapsed_ms()) / durationMs))));
    if (elapsed_ms() > durationMs) {
        timer->stop();
        setValue(ceiling);
        emit finished();
    }
}

void ProgressBar::follow(int percent)
{
    // Reports that come in after the bar was put away belong to no run it shows.
    if (isHidden())
        return;
    percent = std::clamp(percent, minimum(), maximum());
    if (!following) {
        following = true;
        timer->stop();
        follow_base_value_ = value();
        follow_base_percent_ = percent;
    }
    const int shown = shown_value(percent, follow_base_value_, follow_base_percent_, minimum(), maximum());
    if (shown > value())
        setValue(shown);
}

void ProgressBar::show_full(QString const& caption)
{
    timer->stop();
    running_ = false;
    setValue(maximum());
    set_caption(caption);
    show();
}

void ProgressBar::put_away()
{
    timer->stop();
    running_ = false;
    setValue(minimum());
    hide();
}

bool ProgressBar::running_phase(QString const& caption) const
{
    return running_ && format() == caption;
}

void ProgressBar::set_caption(QString const& caption)
{
    setFormat(caption);
    setAccessibleName(caption);
}

qint64 ProgressBar::elapsed_ms() const
{
    return elapsed_ms_source ? elapsed_ms_source() : clock.elapsed();
}
