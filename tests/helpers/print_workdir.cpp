// Helper program: makes a working directory, prints its path and ends normally, so a test
// can see that the directory is gone afterwards.
//   print_workdir        ends normally (the directory's owner removes it)
//   print_workdir now    puts a few files into it, removes it as a signal handler must,
//                        and ends without running destructors
#include "files/termination_signals.h"
#include "files/working_directory.h"

#include <QFile>

#include <cstdio>
#include <cstring>

#include <unistd.h>

int main(int argc, char** argv)
{
    Files::WorkingDirectory directory;
    std::printf("%s\n", qPrintable(directory.path()));
    std::fflush(stdout);
    if (argc > 1 && std::strcmp(argv[1], "now") == 0) {
        for (int i = 0; i < 100; ++i) {
            QFile file(directory.path_of(QStringLiteral("file-with-a-long-name-to-fill-the-listing-%1.bin").arg(i)));
            if (!file.open(QIODevice::WriteOnly))
                return 3;
        }
        end_at_once_removing_working_directory();
        ::_exit(0);
    }
    return 0;
}
