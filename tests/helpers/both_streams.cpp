// Stand-in program: writes OUT on standard output and ERR on standard error, in turns, then exits with CODE.
//   both_streams CODE OUT ERR
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    // Interleaved and flushed each time, so that the two streams arrive mixed in time.
    for (int turn = 0; turn < 3; ++turn) {
        std::fwrite(argv[2], 1, std::strlen(argv[2]), stdout);
        std::fflush(stdout);
        std::fwrite(argv[3], 1, std::strlen(argv[3]), stderr);
        std::fflush(stderr);
    }
    return std::atoi(argv[1]);
}
