// What the runner keeps of a child's two output streams, and how much of a child's text a log line shows.
#pragma once

#include <QByteArray>
#include <QString>

namespace DFU {

// Standard output is what the parsers read: a listing, a -V text, progress lines. The
// longest that dfu-util prints is a few dozen KiB; beyond this the run counts as failed.
constexpr int max_standard_output_bytes = 1024 * 1024;
// Standard error is only searched for dfu-util's complaints, which come last: the end
// is what counts.
constexpr int max_standard_error_bytes = 64 * 1024;
// A child's text in a log line is cut to this many characters, with a note of the cut.
constexpr int max_logged_child_text_chars = 4096;

// Keeps the first `limit` bytes of a stream and counts what went beyond.
class OutputHead {
public:
    explicit OutputHead(int limit) : limit_(limit) {}

    void add(QByteArray const& bytes);
    QByteArray const& bytes() const { return bytes_; }
    bool overflowed() const { return dropped_ > 0; }
    qint64 dropped() const { return dropped_; }

private:
    int limit_;
    QByteArray bytes_;
    qint64 dropped_ = 0;
};

// Keeps the last `limit` bytes of a stream.
class OutputTail {
public:
    explicit OutputTail(int limit) : limit_(limit) {}

    void add(QByteArray const& bytes);
    QByteArray const& bytes() const { return bytes_; }
    qint64 dropped() const { return dropped_; }

private:
    int limit_;
    QByteArray bytes_;
    qint64 dropped_ = 0;
};

// A child's `text` as a log line may show it: its control characters escaped (see
// shown_device_lines), whole when short, else its start and a note of how much was left out.
QString cut_for_log(QString const& text);

} // namespace DFU
