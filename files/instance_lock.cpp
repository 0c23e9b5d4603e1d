// The single-instance lock: QLockFile with staleness judged by the holder's life only.
#include "files/instance_lock.h"

#include <QDir>

#include <cerrno>

#include <signal.h>
#include <unistd.h>

namespace {

const QString lock_file_name = QStringLiteral("vantrel-upgrade-tool.lock");

bool process_lives(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

} // namespace

QString InstanceLock::default_path()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return runtime + QLatin1Char('/') + lock_file_name;
    return QDir::tempPath() + QStringLiteral("/vantrel-upgrade-tool-%1.lock").arg(::getuid());
}

qint64 InstanceLock::live_holder(QString const& path)
{
    QLockFile file(path);
    qint64 pid = 0;
    QString host, application;
    if (!file.getLockInfo(&pid, &host, &application))
        return 0;
    return process_lives(pid) ? pid : 0;
}

InstanceLock::InstanceLock(QString const& path) : path_(path), lock_(path)
{
    // A tool runs for hours: only a holder that is gone makes the lock stale, never its age.
    lock_.setStaleLockTime(0);
}

InstanceLock::Outcome InstanceLock::try_take()
{
    if (lock_.tryLock(0))
        return Outcome::taken;
    if (lock_.error() == QLockFile::LockFailedError) {
        QString host, application;
        lock_.getLockInfo(&holder_, &host, &application);
        return Outcome::held_elsewhere;
    }
    error_ = lock_.error() == QLockFile::PermissionError ? QStringLiteral("no permission to write %1").arg(path_)
                                                        : QStringLiteral("cannot write %1").arg(path_);
    return Outcome::unavailable;
}
