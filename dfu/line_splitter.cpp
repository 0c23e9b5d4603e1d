// Cutting a child's output into lines, piece by piece, with a bound on the line kept.
#include "dfu/line_splitter.h"

#include <algorithm>

namespace DFU {

LineSplitter::LineSplitter(OutputLineHandler on_line) : on_line_(std::move(on_line)) {}

void LineSplitter::add(QByteArray const& bytes)
{
    if (!on_line_)
        return;
    const char* data = bytes.constData();
    const int size = bytes.size();
    int start = 0;
    for (int i = 0; i < size; ++i) {
        const char c = data[i];
        if (c != '\n' && c != '\r')
            continue;
        if (!dropping_)
            pending_.append(data + start, std::min(i - start, max_line_bytes - pending_.size()));
        hand_on();
        start = i + 1;
    }
    // The unfinished rest waits for the next piece, up to the bound.
    if (!dropping_ && start < size) {
        const int room = max_line_bytes - pending_.size();
        pending_.append(data + start, std::min(size - start, room));
        dropping_ = size - start > room;
    }
}

void LineSplitter::finish()
{
    if (on_line_)
        hand_on();
}

void LineSplitter::hand_on()
{
    QByteArray line;
    line.swap(pending_);
    dropping_ = false;
    const int nul = line.indexOf('\0');
    if (nul >= 0)
        line.truncate(nul);
    if (!line.isEmpty())
        on_line_(QString::fromUtf8(line));
}

} // namespace DFU
