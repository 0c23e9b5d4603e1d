// WorkingDirectory: the private folder the carried files are unpacked into and dfu-util reads into, removed when its owner ends.
#pragma once

#include <QString>
#include <QTemporaryDir>

namespace Files {

// "upgrade_XXXXXX" in the temporary directory, mode 0700, made when the owner asks for it
// (the start-up, once it knows the tool may work) and removed with everything in it when
// the owner ends. While it exists, a program that must end at once from a signal handler
// removes it as well (see termination_signals.h).
class WorkingDirectory {
public:
    WorkingDirectory();
    ~WorkingDirectory();
    WorkingDirectory(WorkingDirectory const&) = delete;
    WorkingDirectory& operator=(WorkingDirectory const&) = delete;

    bool isValid() const { return directory_.isValid(); }
    // Empty when it could not be made.
    QString path() const { return directory_.path(); }
    // Why it could not be made.
    QString errorString() const { return directory_.errorString(); }
    // The path of a file in it: the path, "/", and `name`.
    QString path_of(QString const& name) const;

private:
    QTemporaryDir directory_;
};

} // namespace Files
