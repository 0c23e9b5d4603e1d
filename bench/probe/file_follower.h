// Follows text files that other programs append to (the emulated device's log), handing
// out each new line as it is written, so that it can be stamped on the probe's clock.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

class FileFollower {
public:
    // Watches the files' folders through inotify; a file need not exist yet, and may be
    // truncated or replaced (then it is read again from its start). When that fails,
    // `fd()` is -1 and `error()` says why.
    explicit FileFollower(std::vector<std::string> paths);
    ~FileFollower();
    FileFollower(FileFollower const&) = delete;
    FileFollower& operator=(FileFollower const&) = delete;

    int fd() const { return fd_; }
    std::string const& error() const { return error_; }

    // Reads the pending notifications and every file's new whole lines; returns them as
    // "<file name> <line>".
    std::vector<std::string> take_lines();

private:
    struct Followed {
        std::string path;
        std::string name;
        ino_t inode = 0;
        off_t offset = 0;
        std::string pending;
    };
    void read_new(Followed& f, std::vector<std::string>& lines);

    std::vector<Followed> files_;
    int fd_ = -1;
    std::string error_;
};
