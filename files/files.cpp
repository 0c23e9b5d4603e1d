// The working file names, the resource bundles and extraction.
#include "files/files.h"

#include "files/working_directory.h"
#include "files/resource_pages.h"

#include <QDebug>
#include <QDir>
#include <QFile>


// The bundles live in a static library: referencing their registration functions here
// keeps them linked, and registers them before main runs.
static int register_bundles()
{
    Q_INIT_RESOURCE(fonts);
    Q_INIT_RESOURCE(dfu_util_linux);
    Q_INIT_RESOURCE(resources);
    return 0;
}
// Initializing a static from the call makes the registrations run during static initialization,
// before main; only that side effect matters, not the value.
static const int bundles_registered = register_bundles();

namespace Files {

// Each ID's name is both its path under ":resources/" in the bundles and its file name in the
// working directory; extract_resources looks names up here.
const std::map<ID, QString> basename = {
    {dfu_util, QStringLiteral("dfu-util")},
    {libusb, QStringLiteral("libusb-1.0.so.0")},
    {desired_FW_dfu, QStringLiteral("firmware.dfu")},
    {desired_FW_bin, QStringLiteral("firmware.bin")},
    {uploaded_FW_bin, QStringLiteral("uploaded_FW.bin")},
    {uploaded_FW_info_bin, QStringLiteral("uploaded_FW_info.bin")},
    {uploaded_OTP_bin, QStringLiteral("uploaded_OTP.bin")},
};

// These repeat the map's names as separate constants, so a name changed in one place must be
// changed in the other as well.
const QString desired_FW_fileName_dfu = QStringLiteral("firmware.dfu");
const QString desired_FW_fileName_bin = QStringLiteral("firmware.bin");
const QString uploaded_FW_fileName_bin = QStringLiteral("uploaded_FW.bin");
const QString uploaded_FW_info_fileName_bin = QStringLiteral("uploaded_FW_info.bin");
const QString uploaded_OTP_fileName_bin = QStringLiteral("uploaded_OTP.bin");
const QString dfu_util_executable_fileName = QStringLiteral("dfu-util");

std::vector<ID> carried_files()
{
    return {desired_FW_dfu, desired_FW_bin, dfu_util, libusb};
}

bool extract_resources(WorkingDirectory const& directory, std::vector<ID> ids, bool strict)
{
    if (!directory.isValid()) {
        qInfo() << "Failed to create temporary directory:" << directory.errorString();
        return false;
    }
    bool success = true;
    for (ID id : ids) {
        auto it = basename.find(id);
        // An ID missing from the map gives an empty name here instead of a throw, as at() would.
        const QString name = it != basename.end() ? it->second : QString();
        const QString source = QStringLiteral(":resources/") + name;
        // QFile::copy refuses to overwrite, so a name already present in the directory counts as a
        // failed extraction.
        if (QFile::copy(source, directory.path_of(name))) {
            qDebug() << "Extracted " << name;
            // Unpacked: the program reads the copy from now on.
            give_back_resource_pages(source);
        } else {
            qInfo() << "Failed to extract " << name;
            // A failure does not stop the loop: the remaining resources are still copied.
            success = false;
        }
    }
    // With strict false, a failed copy still returns true; only an invalid directory returns false
    // either way.
    return success || !strict;
}

} // namespace Files
