// Stand-in program: a progress line that never ends for MIB MiB, then a line that says the phase is done.
//   endless_line MIB
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

bool write_all(const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = write(1, data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::size_t total = std::size_t(std::atoi(argv[1])) * 1024 * 1024;
    const std::string start = "Upload\t[";
    const std::string chunk(64 * 1024, '=');
    if (!write_all(start.data(), start.size()))
        return 3;
    for (std::size_t written = 0; written < total; written += chunk.size())
        if (!write_all(chunk.data(), chunk.size()))
            return 3;
    const char end[] = "\rUpload done.\n";
    return write_all(end, std::strlen(end)) ? 0 : 3;
}
