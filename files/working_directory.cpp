// The working directory: made in the temporary folder, known to the sudden-end path while it exists.
#include "files/working_directory.h"

#include "files/termination_signals.h"

#include <QDir>

namespace Files {

WorkingDirectory::WorkingDirectory() : directory_(QDir::tempPath() + QStringLiteral("/upgrade_XXXXXX"))
{
    if (directory_.isValid())
        remove_at_sudden_end(directory_.path());
}

WorkingDirectory::~WorkingDirectory()
{
    // The orderly removal comes now: a signal from here on has nothing to remove.
    if (directory_.isValid())
        remove_at_sudden_end(QString());
}

QString WorkingDirectory::path_of(QString const& name) const
{
    return directory_.path() + QLatin1Char('/') + name;
}

} // namespace Files
