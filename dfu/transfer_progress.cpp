// Reading dfu-util's progress lines and joining a transfer's phases into one run.
#include "dfu/transfer_progress.h"

#include <QRegularExpression>

#include <algorithm>

namespace DFU {

namespace {

// dfu-util's progress line: the phase, a tab, a bar in brackets and the percentage,
// for example "Erase   \t[=====     ]  20%         8192 bytes". The bar is not needed:
// the first percentage after the phase's name counts.
const QRegularExpression percent_pattern(
    QStringLiteral("^\\s*(Erase|Download|Upload)\\b[^%]*?(?<!\\d)(\\d{1,3})\\s*%"));
const QRegularExpression done_pattern(QStringLiteral("^\\s*(Erase|Download|Upload)\\s+done\\."));

// The last percentage a phase may show before dfu-util says it is done: the bar shows
// 100 only for work that is finished.
constexpr int before_done_percent = 99;
constexpr int full_percent = 100;
// A download's erase phase takes the first half of its run.
constexpr int erase_share_percent = 50;

ProgressLine::Phase phase_named(QString const& name)
{
    if (name == QLatin1String("Erase"))
        return ProgressLine::erase;
    if (name == QLatin1String("Download"))
        return ProgressLine::download;
    return ProgressLine::upload;
}

} // namespace

bool ProgressLine::operator==(ProgressLine const& other) const
{
    return phase == other.phase && percent == other.percent && done == other.done;
}

ProgressLine::operator QString() const
{
    static const char* const names[] = {"none", "erase", "download", "upload"};
    const QString name = QLatin1String(names[phase]);
    if (phase == none)
        return name;
    if (done)
        return name + QStringLiteral(" done");
    return QStringLiteral("%1 %2%").arg(name).arg(percent);
}

ProgressLine parse_progress_line(QString const& line)
{
    ProgressLine parsed;
    const QRegularExpressionMatch done = done_pattern.match(line);
    if (done.hasMatch()) {
        parsed.phase = phase_named(done.captured(1));
        parsed.done = true;
        return parsed;
    }
    const QRegularExpressionMatch match = percent_pattern.match(line);
    if (!match.hasMatch())
        return parsed;
    const int percent = match.captured(2).toInt();
    if (percent > full_percent)
        return parsed;
    parsed.phase = phase_named(match.captured(1));
    parsed.percent = percent;
    return parsed;
}

TransferProgress::TransferProgress(Kind kind) : kind_(kind) {}

int TransferProgress::percent_of(ProgressLine const& line) const
{
    if (kind_ == upload) {
        if (line.phase != ProgressLine::upload)
            return -1;
        return line.done ? full_percent : std::min(line.percent, before_done_percent);
    }
    switch (line.phase) {
    case ProgressLine::erase:
        return line.done ? erase_share_percent : line.percent * erase_share_percent / full_percent;
    case ProgressLine::download: {
        if (line.done)
            return full_percent;
        const int start = erase_shown_ ? erase_share_percent : 0;
        return std::min(start + line.percent * (full_percent - start) / full_percent, before_done_percent);
    }
    default:
        return -1;
    }
}

int TransferProgress::feed(QString const& line)
{
    const ProgressLine parsed = parse_progress_line(line);
    if (kind_ == download && parsed.phase == ProgressLine::erase)
        erase_shown_ = true;
    const int percent = percent_of(parsed);
    if (percent <= percent_)
        return -1;
    percent_ = percent;
    return percent_;
}

} // namespace DFU
