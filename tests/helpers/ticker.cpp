// Stand-in program that keeps printing: a line every INTERVAL_MS milliseconds, COUNT
// times, then exits 0.
//   ticker COUNT INTERVAL_MS
#include <cstdio>
#include <cstdlib>

#include <time.h>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const int count = std::atoi(argv[1]);
    const long interval_ms = std::atol(argv[2]);
    for (int i = 0; i < count; ++i) {
        std::printf("tick %d\n", i);
        std::fflush(stdout);
        timespec pause{interval_ms / 1000, (interval_ms % 1000) * 1000000};
        while (nanosleep(&pause, &pause) != 0) {
        }
    }
    return 0;
}
