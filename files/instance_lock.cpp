// The single-instance lock: an flock on a file in a folder checked to be the user's own.
#include "files/instance_lock.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString lock_file_name = QStringLiteral("vantrel-upgrade-tool.lock");
// The process id as the holder writes it: digits and a line feed.
constexpr int max_holder_text_bytes = 32;
// A lock file that another tool removes (giving the lock up) between this one's opening
// and locking it is opened again, at most this often.
constexpr int max_take_attempts = 8;
constexpr mode_t folder_mode = 0700;
constexpr mode_t lock_file_mode = 0600;

bool process_lives(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// The holder's process id written in the lock file open at `fd`: 0 when there is none
// yet, it is cut short, or that process is gone.
qint64 holder_in(int fd)
{
    char text[max_holder_text_bytes + 1] = {};
    const ssize_t length = ::pread(fd, text, max_holder_text_bytes, 0);
    if (length <= 0)
        return 0;
    const char* end = static_cast<const char*>(std::memchr(text, '\n', std::size_t(length)));
    if (end == nullptr || end == text)
        return 0;
    qint64 pid = 0;
    for (const char* c = text; c < end; ++c) {
        if (*c < '0' || *c > '9' || pid > 1000000000)
            return 0;
        pid = pid * 10 + (*c - '0');
    }
    return process_lives(pid) ? pid : 0;
}

QString system_error()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool same_file(struct stat const& a, struct stat const& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

QString InstanceLock::default_path()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return runtime + QLatin1Char('/') + lock_file_name;
    return QDir::tempPath() + QStringLiteral("/vantrel-upgrade-tool-%1/").arg(::getuid()) + lock_file_name;
}

std::optional<qint64> InstanceLock::live_holder(QString const& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<qint64> holder;
    // A shared lock is refused only while some process holds the lock itself.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        holder = holder_in(fd);
    ::close(fd);
    return holder;
}

InstanceLock::InstanceLock(QString const& path) : path_(path) {}

InstanceLock::~InstanceLock()
{
    release();
}

InstanceLock::Outcome InstanceLock::doubted(Doubt doubt, QString const& error)
{
    release();
    doubt_ = doubt;
    error_ = error;
    return Outcome::cannot_judge;
}

void InstanceLock::release()
{
    if (file_fd_ >= 0) {
        // Removed while still held, and only if it is still this lock's file: a tool that
        // opened it meanwhile finds it gone once it has the lock, and opens the path anew.
        const QByteArray name = QFile::encodeName(QFileInfo(path_).fileName());
        struct stat held = {};
        struct stat at_path = {};
        if (taken_ && ::fstat(file_fd_, &held) == 0
            && ::fstatat(folder_fd_, name.constData(), &at_path, AT_SYMLINK_NOFOLLOW) == 0 && same_file(held, at_path))
            ::unlinkat(folder_fd_, name.constData(), 0);
        taken_ = false;
        ::close(file_fd_);
        file_fd_ = -1;
    }
    if (folder_fd_ >= 0) {
        ::close(folder_fd_);
        folder_fd_ = -1;
    }
}

InstanceLock::Outcome InstanceLock::try_take()
{
    release();
    holder_ = 0;
    doubt_ = Doubt::none;
    error_.clear();
    const QFileInfo place(path_);
    const QString folder = place.path();
    const QByteArray folder_name = QFile::encodeName(folder);
    const QByteArray name = QFile::encodeName(place.fileName());

    // The per-user folder in the temporary directory is made here; another user may have
    // made one of that name first, which the checks below find.
    const bool made = ::mkdir(folder_name.constData(), folder_mode) == 0;
    if (!made && errno != EEXIST)
        return doubted(Doubt::unwritable, QStringLiteral("cannot make the folder %1: %2").arg(folder, system_error()));
    folder_fd_ = ::open(folder_name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat folder_stat = {};
    if (folder_fd_ < 0) {
        if (::lstat(folder_name.constData(), &folder_stat) == 0 && S_ISLNK(folder_stat.st_mode))
            return doubted(Doubt::symlink, QStringLiteral("the folder %1 is a symbolic link").arg(folder));
        return doubted(Doubt::unwritable, QStringLiteral("cannot open the folder %1: %2").arg(folder, system_error()));
    }
    // Whatever the umask made of it.
    if (made)
        ::fchmod(folder_fd_, folder_mode);
    if (::fstat(folder_fd_, &folder_stat) != 0)
        return doubted(Doubt::unwritable, QStringLiteral("cannot examine the folder %1: %2").arg(folder, system_error()));
    if (folder_stat.st_uid != ::geteuid())
        return doubted(Doubt::foreign_owner, QStringLiteral("the folder %1 belongs to another user (uid %2)")
                                                 .arg(folder)
                                                 .arg(folder_stat.st_uid));
    if ((folder_stat.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return doubted(Doubt::open_to_others, QStringLiteral("others may write to the folder %1 (mode %2)")
                                                  .arg(folder)
                                                  .arg(folder_stat.st_mode & 07777, 4, 8, QLatin1Char('0')));
    if ((folder_stat.st_mode & S_IRWXU) != S_IRWXU)
        return doubted(Doubt::unwritable, QStringLiteral("the folder %1 is not writable by its owner (mode %2)")
                                              .arg(folder)
                                              .arg(folder_stat.st_mode & 07777, 4, 8, QLatin1Char('0')));

    for (int attempt = 0; attempt < max_take_attempts; ++attempt) {
        file_fd_ = ::openat(folder_fd_, name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                            lock_file_mode);
        if (file_fd_ < 0) {
            const int error = errno;
            struct stat file_stat = {};
            if (::fstatat(folder_fd_, name.constData(), &file_stat, AT_SYMLINK_NOFOLLOW) == 0) {
                if (S_ISLNK(file_stat.st_mode))
                    return doubted(Doubt::symlink, QStringLiteral("%1 is a symbolic link").arg(path_));
                if (file_stat.st_uid != ::geteuid())
                    return doubted(Doubt::foreign_owner, QStringLiteral("%1 belongs to another user (uid %2)")
                                                             .arg(path_)
                                                             .arg(file_stat.st_uid));
            }
            errno = error;
            return doubted(Doubt::unwritable, QStringLiteral("cannot write %1: %2").arg(path_, system_error()));
        }
        struct stat file_stat = {};
        if (::fstat(file_fd_, &file_stat) != 0 || !S_ISREG(file_stat.st_mode))
            return doubted(Doubt::unwritable, QStringLiteral("%1 is not a regular file").arg(path_));
        if (file_stat.st_uid != ::geteuid())
            return doubted(Doubt::foreign_owner,
                           QStringLiteral("%1 belongs to another user (uid %2)").arg(path_).arg(file_stat.st_uid));
        if (::flock(file_fd_, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK)
                return doubted(Doubt::unwritable,
                               QStringLiteral("cannot lock %1: %2").arg(path_, system_error()));
            holder_ = holder_in(file_fd_);
            ::close(file_fd_);
            file_fd_ = -1;
            ::close(folder_fd_);
            folder_fd_ = -1;
            return Outcome::held_elsewhere;
        }
        // The lock counts only on the file that is at the path now.
        struct stat at_path = {};
        if (::fstatat(folder_fd_, name.constData(), &at_path, AT_SYMLINK_NOFOLLOW) == 0 && same_file(file_stat, at_path)) {
            // For naming the holder; the lock holds whether or not this is written.
            const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
            if (::ftruncate(file_fd_, 0) == 0) {
                [[maybe_unused]] ssize_t written = ::pwrite(file_fd_, pid.constData(), std::size_t(pid.size()), 0);
            }
            taken_ = true;
            return Outcome::taken;
        }
        ::close(file_fd_);
        file_fd_ = -1;
    }
    return doubted(Doubt::unwritable, QStringLiteral("%1 keeps being replaced").arg(path_));
}
