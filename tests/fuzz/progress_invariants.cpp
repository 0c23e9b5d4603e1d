// What must hold for a transfer's progress read from any output of dfu-util, however it arrives.
#include "tests/fuzz/progress_invariants.h"

#include "dfu/line_splitter.h"
#include "dfu/transfer_progress.h"

#include <QHash>

namespace FuzzChecks {

namespace {

using DFU::ProgressLine;
using DFU::TransferProgress;

struct Report {
    int percent;
    QString line;
};

struct Reading {
    QStringList lines;
    QList<Report> reports;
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

// `output` handed to the splitter in pieces of `sizes` (the last repeated; empty: whole),
// its lines fed to one transfer's progress.
Reading read(QByteArray const& output, TransferProgress::Kind kind, QList<int> const& sizes)
{
    Reading reading;
    TransferProgress progress(kind);
    DFU::LineSplitter splitter([&](QString const& line) {
        reading.lines << line;
        const int percent = progress.feed(line);
        if (percent >= 0)
            reading.reports.append({percent, line});
    });
    if (sizes.isEmpty()) {
        splitter.add(output);
    } else {
        int at = 0;
        for (int i = 0; at < output.size(); ++i) {
            const int size = sizes.value(i, sizes.last());
            splitter.add(output.mid(at, size));
            at += size;
        }
    }
    splitter.finish();
    return reading;
}

bool same(Reading const& a, Reading const& b)
{
    if (a.lines != b.lines || a.reports.size() != b.reports.size())
        return false;
    for (int i = 0; i < a.reports.size(); ++i)
        if (a.reports[i].percent != b.reports[i].percent)
            return false;
    return true;
}

QStringList check_kind(QByteArray const& output, TransferProgress::Kind kind, QString const& name)
{
    QStringList faults;
    const Reading whole = read(output, kind, {});
    const ProgressLine::Phase last_phase = kind == TransferProgress::download ? ProgressLine::download
                                                                              : ProgressLine::upload;
    int previous = -1;
    for (Report const& report : whole.reports) {
        if (report.percent < 0 || report.percent > 100)
            faults << QStringLiteral("%1: percentage %2 outside 0 to 100").arg(name).arg(report.percent);
        if (report.percent <= previous)
            faults << QStringLiteral("%1: percentage %2 after %3").arg(name).arg(report.percent).arg(previous);
        previous = report.percent;
        const ProgressLine parsed = DFU::parse_progress_line(report.line);
        if (report.percent == 100 && !(parsed.done && parsed.phase == last_phase))
            faults << QStringLiteral("%1: 100 on a line that does not end the transfer: %2").arg(name, report.line.left(80));
    }
    // Each byte kept decodes to at most one character (a byte that is no UTF-8 becomes one
    // replacement character, which takes three bytes when encoded again).
    for (QString const& line : whole.lines)
        if (line.size() > DFU::max_line_bytes)
            faults << QStringLiteral("%1: a line of %2 characters").arg(name).arg(line.size());
    if (!same(whole, read(output, kind, {1})))
        faults << name + QStringLiteral(": another result when the output comes byte by byte");
    if (!same(whole, read(output, kind, drawn_piece_sizes(output))))
        faults << name + QStringLiteral(": another result when the output comes in pieces");
    return faults;
}

} // namespace

QStringList check_progress(QByteArray const& output)
{
    return check_kind(output, TransferProgress::download, QStringLiteral("download"))
           + check_kind(output, TransferProgress::upload, QStringLiteral("read-back"));
}

} // namespace FuzzChecks
