// Helper program: prints the path of its working directory and ends normally, so a
// test can see that the directory is gone afterwards.
//   print_workdir        ends normally (static destruction removes the directory)
//   print_workdir now    puts a few files into it, removes it as a signal handler must,
//                        and ends without static destruction
#include "files/files.h"

#include <QFile>

#include <cstdio>
#include <cstring>

#include <unistd.h>

int main(int argc, char** argv)
{
    std::printf("%s\n", qPrintable(Files::external_dir.path()));
    std::fflush(stdout);
    if (argc > 1 && std::strcmp(argv[1], "now") == 0) {
        for (int i = 0; i < 100; ++i) {
            QFile file(Files::path_of(QStringLiteral("file-with-a-long-name-to-fill-the-listing-%1.bin").arg(i)));
            if (!file.open(QIODevice::WriteOnly))
                return 3;
        }
        Files::remove_working_directory_now();
        ::_exit(0);
    }
    return 0;
}
