// Open descriptors, threads and resident memory of a running process, from /proc.
#pragma once

#include <QtGlobal>

namespace Chaos {

struct ProcessFigures {
    int fds = -1;
    int threads = -1;
    long rss_kb = -1;
};

ProcessFigures figures_of(qint64 pid);

// The least of `samples` readings `interval_ms` apart: a dfu-util run in flight adds its
// pipes and a thread for a moment, which is no growth.
ProcessFigures least_figures_of(qint64 pid, int samples, int interval_ms);

} // namespace Chaos
