// LineSplitter: cuts a child's output, as it arrives in pieces, into the lines it hands on.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace DFU {

// Receives each line of standard output while the run goes on. Lines end at a line feed
// or at a carriage return: dfu-util rewrites its progress line with carriage returns.
using OutputLineHandler = std::function<void(QString const& line)>;

// Longest line handed on. dfu-util's lines are a few dozen characters; a child that
// writes an endless line must not make the tool hold all of it. The rest of such a line
// is dropped up to its end.
constexpr int max_line_bytes = 4096;

// The same lines come out however the output is cut into pieces. Each byte is looked at
// once: a piece is scanned from where the previous one stopped, never from the start of
// the pending line. Empty lines are not handed on; a line is cut at a NUL byte.
class LineSplitter {
public:
    explicit LineSplitter(OutputLineHandler on_line);

    void add(QByteArray const& bytes);
    // The output has ended: hands on the pending rest, if any.
    void finish();

private:
    void hand_on();

    OutputLineHandler on_line_;
    QByteArray pending_;
    // The pending line went beyond max_line_bytes: its rest is dropped up to its end.
    bool dropping_ = false;
};

} // namespace DFU
