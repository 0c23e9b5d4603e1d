// FileFollower: new lines of appended files, found through inotify on their folders.
#include "file_follower.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each `pread` asks for at most this many bytes; a larger backlog is taken over several rounds of
// the loop in `read_new`.
constexpr std::size_t read_chunk_bytes = 65536;

std::string folder_of(std::string const& path)
{
    const auto slash = path.rfind('/');
    // The folder the watch goes on: "logs/dev.log" gives "logs", "dev.log" gives "." and
    // "/dev.log" gives "/".
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string name_of(std::string const& path)
{
    const auto slash = path.rfind('/');
    // The name put in front of each line: "logs/dev.log" gives "dev.log", and a path without a
    // slash is kept whole.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

FileFollower::FileFollower(std::vector<std::string> paths)
{
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
        error_ = std::string("inotify: ") + std::strerror(errno);
        return;
    }
    for (std::string const& path : paths) {
        // The folder is watched instead of the file, so creation, renaming into place and writes
        // are all seen even before the file exists.
        if (::inotify_add_watch(fd_, folder_of(path).c_str(), IN_MODIFY | IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
            error_ = "cannot watch the folder of " + path + ": " + std::strerror(errno);
            ::close(fd_);
            fd_ = -1;
            return;
        }
        // Only what is written from now on.
        Followed f;
        f.path = path;
        f.name = name_of(path);
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) {
            f.inode = st.st_ino;
            // A file missing now keeps inode 0 and offset 0, so when it appears the inode check in
            // `read_new` fires and it is read from byte 0.
            f.offset = st.st_size;
        }
        files_.push_back(f);
    }
}

FileFollower::~FileFollower()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void FileFollower::read_new(Followed& f, std::vector<std::string>& lines)
{
    struct stat st {};
    if (::stat(f.path.c_str(), &st) != 0)
        return;
    // Replaced or cut short: read it again from its start.
    if (st.st_ino != f.inode || st.st_size < f.offset) {
        f.inode = st.st_ino;
        f.offset = 0;
        // Dropping the unfinished tail keeps a partial line of the old file from being joined to
        // the new file's first line.
        f.pending.clear();
    }
    if (st.st_size == f.offset)
        return;
    const int file = ::open(f.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return;
    char buffer[read_chunk_bytes];
    for (;;) {
        // Reads from the remembered offset until end of file (0) or an error, so everything
        // appended since the last call is taken in one call.
        const ssize_t n = ::pread(file, buffer, sizeof buffer, f.offset);
        if (n <= 0)
            break;
        f.offset += n;
        f.pending.append(buffer, std::size_t(n));
    }
    ::close(file);
    // Cuts `pending` at each newline: "a\nb\nc" gives "dev.log a" and "dev.log b", and "c" waits
    // for its newline.
    std::size_t start = 0;
    for (std::size_t end; (end = f.pending.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(f.name + ' ' + f.pending.substr(start, end - start));
    f.pending.erase(0, start);
}

std::vector<std::string> FileFollower::take_lines()
{
    std::vector<std::string> lines;
    if (fd_ < 0)
        return lines;
    // The notifications only say that something changed; each file is looked at anyway.
    alignas(inotify_event) char events[4096];
    // The descriptor is non-blocking, so this empties the queued events and stops when none are
    // left; their contents are not used.
    while (::read(fd_, events, sizeof events) > 0) {
    }
    for (Followed& f : files_)
        read_new(f, lines);
    return lines;
}
