// The pages of compiled-in files given back with madvise once they are unpacked.
#include "files/resource_pages.h"

#include <QResource>

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace Files {

qint64 give_back_resource_pages(QString const& resource_path)
{
    const QResource resource(resource_path);
    if (!resource.isValid() || !resource.data() || resource.size() <= 0)
        return 0;
    const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto start = std::uintptr_t(resource.data());
    const std::uintptr_t end = start + std::uintptr_t(resource.size());
    // The data lies in the executable's read-only part, which is never written: a page
    // given back is read from the file again, unchanged, if it is ever needed. Pages it
    // shares with other data are kept.
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t last = end / page * page;
    if (last <= first)
        return 0;
    if (::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) != 0)
        return 0;
    return qint64(last - first);
}

} // namespace Files
