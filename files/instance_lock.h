// One tool per user: a lock file in the user's runtime directory that a second instance finds taken.
#pragma once

#include <QLockFile>
#include <QString>

class InstanceLock {
public:
    // The lock of this user: "vantrel-upgrade-tool.lock" in $XDG_RUNTIME_DIR; without that,
    // a name with the user id in the temporary directory.
    static QString default_path();
    // The process id of a live process that holds the lock at `path`, or 0.
    static qint64 live_holder(QString const& path);

    explicit InstanceLock(QString const& path);

    enum class Outcome { taken, held_elsewhere, unavailable };
    // Takes the lock unless a live process holds it; the lock of a process that is gone
    // is taken over. `unavailable`: the file cannot be made (see error()).
    Outcome try_take();
    // The process that holds the lock, after `held_elsewhere`.
    qint64 holder() const { return holder_; }
    QString error() const { return error_; }

private:
    QString path_;
    QLockFile lock_;
    qint64 holder_ = 0;
    QString error_;
};
