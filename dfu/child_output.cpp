// Bounded keeping of a child's output, and the cut of a child's text for the log.
#include "dfu/child_output.h"

#include "dfu/device_text.h"

#include <algorithm>

namespace DFU {

void OutputHead::add(QByteArray const& bytes)
{
    const int room = limit_ - bytes_.size();
    if (bytes.size() <= room) {
        bytes_ += bytes;
        return;
    }
    // With a limit of 10, 8 bytes kept and 5 arriving, 2 are kept and 3 are counted as dropped.
    // Once the buffer is full, room is 0, so every later byte is only counted.
    bytes_.append(bytes.constData(), room);
    dropped_ += bytes.size() - room;
}

void OutputTail::add(QByteArray const& bytes)
{
    // A piece at least the limit long replaces everything. With a limit of 4, 3 bytes kept and 6
    // arriving, 3 + 6 - 4 = 5 are dropped and the piece's last 4 are kept.
    if (bytes.size() >= limit_) {
        dropped_ += bytes_.size() + bytes.size() - limit_;
        bytes_ = bytes.right(limit_);
        return;
    }
    const int excess = bytes_.size() + bytes.size() - limit_;
    if (excess > 0) {
        bytes_.remove(0, excess);
        dropped_ += excess;
    }
    bytes_ += bytes;
}

QString cut_for_log(QString const& text)
{
    if (text.size() <= max_logged_child_text_chars)
        return shown_device_lines(text);
    // The limit counts characters before escaping, so the start that is shown can come out longer
    // than the limit.
    return shown_device_lines(text.left(max_logged_child_text_chars))
           + QStringLiteral(" [… %1 more characters not logged]").arg(text.size() - max_logged_child_text_chars);
}

} // namespace DFU
