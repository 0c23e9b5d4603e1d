// Giving back the memory pages of files compiled into the program once they are no longer read.
#pragma once

#include <QString>

namespace Files {

// Tells the kernel that the pages holding the compiled-in file `resource_path` (":/...")
// are not needed any more: they leave the program's resident memory, and are read again
// from the executable only if the file is opened again. Only pages wholly inside the file's
// data are given back; a compressed file's pages hold its compressed data. Returns how many
// bytes were given back (0 where nothing could be).
qint64 give_back_resource_pages(QString const& resource_path);

} // namespace Files
