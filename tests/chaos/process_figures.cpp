// Reading a process's figures from /proc/PID.
#include "process_figures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>

namespace Chaos {

// Returns every field as -1 when /proc/PID does not exist, and leaves threads and rss_kb at -1 if
// the status file cannot be opened or lacks those lines.
ProcessFigures figures_of(qint64 pid)
{
    ProcessFigures f;
    const QString proc = QStringLiteral("/proc/%1").arg(pid);
    if (!QFileInfo::exists(proc))
        return f;
    // QDir::System also lists broken symlinks, which is what descriptor links to pipes and sockets
    // are, so they are counted too.
    f.fds = QDir(proc + QStringLiteral("/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size();
    QFile status(proc + QStringLiteral("/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray const& line : status.readAll().split('\n')) {
            if (line.startsWith("Threads:"))
                f.threads = line.mid(8).trimmed().toInt();
            else if (line.startsWith("VmRSS:"))
                f.rss_kb = line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return f;
}

ProcessFigures least_figures_of(qint64 pid, int samples, int interval_ms)
{
    ProcessFigures least = figures_of(pid);
    for (int i = 1; i < samples; ++i) {
        QThread::msleep(ulong(interval_ms));
        const ProcessFigures f = figures_of(pid);
        // A reading with any -1 field is skipped, so it cannot win the minimum.
        if (f.fds < 0 || f.threads < 0 || f.rss_kb < 0)
            continue;
        if (least.fds < 0) {
            least = f;
            continue;
        }
        // Each field is minimised on its own, so the result may combine values from different
        // samples.
        least.fds = std::min(least.fds, f.fds);
        least.threads = std::min(least.threads, f.threads);
        least.rss_kb = std::min(least.rss_kb, f.rss_kb);
    }
    return least;
}

} // namespace Chaos
