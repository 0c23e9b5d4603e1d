// What must hold for a transfer's progress read from any output of dfu-util, however it arrives.
#include "tests/fuzz/progress_invariants.h"

#include "dfu/line_splitter.h"
#include "dfu/transfer_progress.h"

#include <QHash>

#include <algorithm>

namespace FuzzChecks {

namespace {

using DFU::ProgressLine;
using DFU::TransferProgress;

struct Report {
    int percent;
    QString line;
};

// Pieces of 1 to 64 bytes, drawn by a small generator seeded from the input, so that a
// failing input cuts the same way again.
QList<int> drawn_piece_sizes(QByteArray const& output)
{
    quint32 state = quint32(qHash(output)) | 1u;
    QList<int> sizes;
    for (int total = 0; total < output.size();) {
        state = state * 1664525u + 1013904223u;
        const int size = int(state >> 26) + 1;
        sizes << size;
        total += size;
    }
    return sizes;
}

// The lines of `output` handed to the splitter in pieces of `sizes` (the last repeated;
// empty: whole).
QStringList lines_of(QByteArray const& output, QList<int> const& sizes)
{
    QStringList lines;
    DFU::LineSplitter splitter([&](QString const& line) { lines << line; });
    if (sizes.isEmpty()) {
        splitter.add(output);
    } else {
        int at = 0;
        for (int i = 0; at < output.size(); ++i) {
            const int size = std::min(sizes.value(i, sizes.last()), output.size() - at);
            splitter.add(QByteArray::fromRawData(output.constData() + at, size));
            at += size;
        }
    }
    splitter.finish();
    return lines;
}

// One transfer's progress read from `lines`.
QList<Report> reports_of(QStringList const& lines, TransferProgress::Kind kind)
{
    QList<Report> reports;
    TransferProgress progress(kind);
    for (QString const& line : lines) {
        const int percent = progress.feed(line);
        if (percent >= 0)
            reports.append({percent, line});
    }
    return reports;
}

QStringList check_kind(QStringList const& lines, TransferProgress::Kind kind, QString const& name)
{
    QStringList faults;
    const ProgressLine::Phase last_phase = kind == TransferProgress::download ? ProgressLine::download
                                                                              : ProgressLine::upload;
    int previous = -1;
    for (Report const& report : reports_of(lines, kind)) {
        if (report.percent < 0 || report.percent > 100)
            faults << QStringLiteral("%1: percentage %2 outside 0 to 100").arg(name).arg(report.percent);
        if (report.percent <= previous)
            faults << QStringLiteral("%1: percentage %2 after %3").arg(name).arg(report.percent).arg(previous);
        previous = report.percent;
        const ProgressLine parsed = DFU::parse_progress_line(report.line);
        if (report.percent == 100 && !(parsed.done && parsed.phase == last_phase))
            faults << QStringLiteral("%1: 100 on a line that does not end the transfer: %2").arg(name, report.line.left(80));
    }
    return faults;
}

} // namespace

QStringList check_progress(QByteArray const& output)
{
    QStringList faults;
    const QStringList lines = lines_of(output, {});
    // Each byte kept decodes to at most one character (a byte that is no UTF-8 becomes one
    // replacement character, which takes three bytes when encoded again).
    for (QString const& line : lines)
        if (line.size() > DFU::max_line_bytes)
            faults << QStringLiteral("a line of %1 characters").arg(line.size());
    // The progress is a function of the lines alone (a TransferProgress fed line by line):
    // the same lines for every cutting give the same percentages.
    if (lines_of(output, {1}) != lines)
        faults << QStringLiteral("other lines when the output comes byte by byte");
    if (lines_of(output, drawn_piece_sizes(output)) != lines)
        faults << QStringLiteral("other lines when the output comes in pieces");
    return faults + check_kind(lines, TransferProgress::download, QStringLiteral("download"))
           + check_kind(lines, TransferProgress::upload, QStringLiteral("read-back"));
}

} // namespace FuzzChecks
