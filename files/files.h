// The names of the working files and their extraction from the carried resources into a working directory.
#pragma once

#include <QString>

#include <map>
#include <vector>

namespace Files {

class WorkingDirectory;

enum ID {
    dfu_util = 0,
    libusb = 1,
    desired_FW_dfu = 2,
    desired_FW_bin = 3,
    uploaded_FW_bin = 4,
    uploaded_FW_info_bin = 5,
    uploaded_OTP_bin = 6,
};

extern const std::map<ID, QString> basename;

extern const QString desired_FW_fileName_dfu;
extern const QString desired_FW_fileName_bin;
extern const QString uploaded_FW_fileName_bin;
extern const QString uploaded_FW_info_fileName_bin;
extern const QString uploaded_OTP_fileName_bin;
extern const QString dfu_util_executable_fileName;

// The carried files the tool unpacks to work: dfu-util with its library, and the firmware.
std::vector<ID> carried_files();

// Copies the resources `ids` into `directory`; false when one could not be copied (with
// `strict`; without it, true whatever happened) or there is no directory.
bool extract_resources(WorkingDirectory const& directory, std::vector<ID> ids, bool strict);

} // namespace Files
