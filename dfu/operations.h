// Device operations' pure parts: whether a write reached the device, the byte-for-byte compare, the carried image's info block.
#pragma once

#include "device/fw_info.h"
#include "dfu/command.h"

#include <QString>

namespace DFU {

// Whether a download's run wrote the whole image: dfu-util exited 0 by itself, or said so
// before it failed (a device that resets before it answers the leave request ends the run
// with 74 after a good write). Pure: the link's download answers with it.
bool image_written(CommandResult const& run);
// Equal content and length; when they differ, logs where the read-back first departs
// from the image, how many bytes differ and both lengths.
bool compare_FW_bin_files(QString first, QString second);
// The size as a 32-bit count; -1 when the file cannot be opened or is too large to count.
int size_of_binary_file(QString file);
// The info block of the image at `image` (the carried firmware.bin); the invalid block
// when it holds none.
Device::FW_Info read_carried_FW_Info(QString const& image);

} // namespace DFU
