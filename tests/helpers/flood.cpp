// Stand-in program: floods both output streams, in turns, then ends each with a line of its own and exits with CODE.
//   flood MIB CODE
// Writes MIB MiB of short lines to standard output and as much to standard error; the
// last line on standard output is "end of output", on standard error "end of errors".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

constexpr std::size_t chunk_bytes = 64 * 1024;

bool write_all(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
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
    if (argc < 3)
        return 2;
    const std::size_t total = std::size_t(std::atoi(argv[1])) * 1024 * 1024;
    std::string chunk;
    while (chunk.size() + 32 <= chunk_bytes)
        chunk += "flooding line of a noisy child\n";
    for (std::size_t written = 0; written < total; written += chunk.size()) {
        if (!write_all(1, chunk.data(), chunk.size()) || !write_all(2, chunk.data(), chunk.size()))
            return 3;
    }
    const char out_end[] = "end of output\n";
    const char err_end[] = "end of errors\n";
    write_all(1, out_end, std::strlen(out_end));
    write_all(2, err_end, std::strlen(err_end));
    return std::atoi(argv[2]);
}
