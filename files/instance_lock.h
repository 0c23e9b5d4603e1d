// One tool per user: an flock on a file in a folder only the user can write, which the kernel releases with the process.
#pragma once

#include <QString>

#include <optional>

class InstanceLock {
public:
    // The lock of this user: "vantrel-upgrade-tool.lock" in $XDG_RUNTIME_DIR; without that,
    // in the folder "vantrel-upgrade-tool-UID" of the temporary directory, which the lock
    // makes (mode 0700) when it is missing.
    static QString default_path();

    // Whether another process holds the lock at `path` now, without taking it: that
    // process's id, or 0 when its id cannot be read (it has only just taken the lock);
    // nothing when no process holds it or there is no lock file.
    static std::optional<qint64> live_holder(QString const& path);

    explicit InstanceLock(QString const& path);
    // Gives the lock up, if taken.
    ~InstanceLock();
    InstanceLock(InstanceLock const&) = delete;
    InstanceLock& operator=(InstanceLock const&) = delete;

    // `cannot_judge`: the lock's folder or file is not what it must be (see Doubt), so
    // that another tool could work the devices unseen; the tool must not work them either.
    enum class Outcome { taken, held_elsewhere, cannot_judge };
    // Why a lock cannot be judged.
    enum class Doubt {
        none,
        // The folder or the lock file belongs to another user.
        foreign_owner,
        // The folder or the lock file is a symbolic link.
        symlink,
        // Others than the user may write to the folder.
        open_to_others,
        // The folder or the lock file cannot be made, or written (not a folder, a
        // read-only folder, a file that is no regular file, a file system that refuses locks).
        unwritable,
    };

    // Takes the lock unless another process holds it. The lock is the kernel's: it goes
    // with the process however that ends, so a lock file that a tool left behind is simply
    // taken. The holder's process id is written into the file, for naming it only.
    Outcome try_take();
    // After `held_elsewhere`: the process that holds the lock, or 0 when its id cannot be
    // read (the moment between taking the lock and writing it).
    qint64 holder() const { return holder_; }
    // After `cannot_judge`: why, and in a sentence for the log (English).
    Doubt doubt() const { return doubt_; }
    QString error() const { return error_; }
    QString path() const { return path_; }

private:
    Outcome doubted(Doubt doubt, QString const& error);
    void release();

    QString path_;
    int folder_fd_ = -1;
    int file_fd_ = -1;
    bool taken_ = false;
    qint64 holder_ = 0;
    Doubt doubt_ = Doubt::none;
    QString error_;
};
