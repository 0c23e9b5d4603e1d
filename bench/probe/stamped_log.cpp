// Writes time-stamped records to the probe's log file.
#include "stamped_log.h"

#include <fcntl.h>
#include <unistd.h>

StampedLog::StampedLog(std::string const& path, Mode mode)
{
    // `O_APPEND` places every write at the current end, even if another process also appends to
    // the same file.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_APPEND | (mode == Mode::truncate ? O_TRUNC : 0), 0644);
}

StampedLog::~StampedLog()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void StampedLog::record(std::int64_t ns, char const* kind, std::string const& text)
{
    // When the open failed, each record is silently dropped.
    if (fd_ < 0)
        return;
    // For ns 1500, kind "out" and text "hi" this gives "1500 out hi\n"; empty text gives "1500
    // following\n".
    std::string line = std::to_string(ns) + ' ' + kind;
    if (!text.empty())
        line += ' ' + text;
    line += '\n';
    std::size_t done = 0;
    // Loops over partial writes and stops quietly on an error or a zero-byte write.
    while (done < line.size()) {
        const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
        if (n <= 0)
            return;
        done += std::size_t(n);
    }
}
