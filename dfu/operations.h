// Device operations: read identity, write the image, read flash back and compare.
#pragma once

#include "device/fw_info.h"
#include "dfu/command.h"
#include "dfu/device_info.h"
#include "dfu/device_link.h"

#include <QString>

#include <functional>

namespace DFU {

// Every device command names its device by serial (dfu-util -S), so that it reaches the
// device that was listed and judged, never another one plugged in since. An empty serial
// (or no item) leaves the choice to dfu-util. These run with the default link; each is
// the DfuUtilLink operation of the same work.
//
// `service_build`: a service build accepts whatever firmware a device with a blank OTP
// area carries; the product build does not.
CommandResult read_device_info(DeviceItem const* item, DeviceInfo* info, bool service_build = false);
Device::FW_Info read_FW_Info(DeviceItem const* item);

int download_FW_to_device(QString file, QString const& serial,
                          ProgressHandler const& on_progress = ProgressHandler());

// Whether a download's run wrote the whole image: dfu-util exited 0 by itself, or said so
// before it failed (a device that resets before it answers the leave request ends the run
// with 74 after a good write). Pure: the link's download answers with it.
bool image_written(CommandResult const& run);
int upload_FW_from_device(QString file, int length, QString const& serial,
                          ProgressHandler const& on_progress = ProgressHandler());
bool upload_and_compare_FW_bin(QString desired_file, QString uploaded_file, QString const& serial,
                               ProgressHandler const& on_progress = ProgressHandler());
// Equal content and length; when they differ, logs where the read-back first departs
// from the image, how many bytes differ and both lengths.
bool compare_FW_bin_files(QString first, QString second);
// The size as a 32-bit count; -1 when the file cannot be opened or is too large to count.
int size_of_binary_file(QString file);
Device::FW_Info read_FW_Info_from_desired_FW();
Device::FW_Info const& desired_FW_Info();

} // namespace DFU
