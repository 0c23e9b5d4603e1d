// The working directory, the working file names, the resource bundles and extraction.
#include "files/files.h"

#include "files/resource_pages.h"

#include <QDebug>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

// The bundles live in a static library: referencing their registration functions here
// keeps them linked, and registers them before main runs.
static int register_bundles()
{
    Q_INIT_RESOURCE(fonts);
    Q_INIT_RESOURCE(dfu_util_linux);
    Q_INIT_RESOURCE(resources);
    return 0;
}
static const int bundles_registered = register_bundles();

namespace Files {

const std::map<ID, QString> basename = {
    {dfu_util, QStringLiteral("dfu-util")},
    {libusb, QStringLiteral("libusb-1.0.so.0")},
    {desired_FW_dfu, QStringLiteral("firmware.dfu")},
    {desired_FW_bin, QStringLiteral("firmware.bin")},
    {uploaded_FW_bin, QStringLiteral("uploaded_FW.bin")},
    {uploaded_FW_info_bin, QStringLiteral("uploaded_FW_info.bin")},
    {uploaded_OTP_bin, QStringLiteral("uploaded_OTP.bin")},
};

const QString desired_FW_fileName_dfu = QStringLiteral("firmware.dfu");
const QString desired_FW_fileName_bin = QStringLiteral("firmware.bin");
const QString uploaded_FW_fileName_bin = QStringLiteral("uploaded_FW.bin");
const QString uploaded_FW_info_fileName_bin = QStringLiteral("uploaded_FW_info.bin");
const QString uploaded_OTP_fileName_bin = QStringLiteral("uploaded_OTP.bin");
const QString dfu_util_executable_fileName = QStringLiteral("dfu-util");

QTemporaryDir external_dir(QDir::tempPath() + QStringLiteral("/upgrade_XXXXXX"));

namespace {

// The working directory's path in a form a signal handler can use; kept right after the
// directory is made (same unit, so in this order).
char working_directory_c_path[PATH_MAX] = {};

bool keep_c_path()
{
    const QByteArray path = QFile::encodeName(external_dir.path());
    if (external_dir.isValid() && path.size() < int(sizeof working_directory_c_path))
        std::memcpy(working_directory_c_path, path.constData(), size_t(path.size()) + 1);
    return true;
}

[[maybe_unused]] const bool c_path_kept = keep_c_path();

// The record that getdents64 fills.
struct DirectoryEntry {
    unsigned long long inode;
    long long next_offset;
    unsigned short record_length;
    unsigned char type;
    char name[1];
};

// Directory removals that race with files still being made are tried again.
constexpr int emergency_removal_attempts = 3;

} // namespace

void remove_working_directory_now()
{
    if (working_directory_c_path[0] == '\0')
        return;
    for (int attempt = 0; attempt < emergency_removal_attempts; ++attempt) {
        const int dir = ::open(working_directory_c_path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0)
            return;
        alignas(8) char buffer[4096];
        long filled = 0;
        // The directory holds plain files only.
        while ((filled = ::syscall(SYS_getdents64, dir, buffer, sizeof buffer)) > 0) {
            for (long at = 0; at < filled;) {
                auto const* entry = reinterpret_cast<DirectoryEntry const*>(buffer + at);
                if (std::strcmp(entry->name, ".") != 0 && std::strcmp(entry->name, "..") != 0)
                    ::unlinkat(dir, entry->name, 0);
                at += entry->record_length;
            }
        }
        ::close(dir);
        if (::rmdir(working_directory_c_path) == 0 || errno == ENOENT)
            return;
    }
}

QString path_of(QString const& name)
{
    return external_dir.path() + QLatin1Char('/') + name;
}

bool extract_resources(std::vector<ID> ids, bool strict)
{
    if (!external_dir.isValid()) {
        qInfo() << "Failed to create temporary directory:" << external_dir.errorString();
        return false;
    }
    bool success = true;
    for (ID id : ids) {
        auto it = basename.find(id);
        const QString name = it != basename.end() ? it->second : QString();
        const QString source = QStringLiteral(":resources/") + name;
        if (QFile::copy(source, path_of(name))) {
            qDebug() << "Extracted " << name;
            // Unpacked: the program reads the copy from now on.
            give_back_resource_pages(source);
        } else {
            qInfo() << "Failed to extract " << name;
            success = false;
        }
    }
    return success || !strict;
}

} // namespace Files
