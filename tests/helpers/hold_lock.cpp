// Helper program: another instance of the tool as its single-instance lock sees it.
//   hold_lock PATH hold   takes the lock, says "taken", keeps it until its input closes
//   hold_lock PATH die    takes the lock, says "taken", and dies by SIGKILL, leaving it behind
#include "files/instance_lock.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstring>

#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    InstanceLock lock(QString::fromLocal8Bit(argv[1]));
    if (lock.try_take() != InstanceLock::Outcome::taken)
        return 3;
    std::printf("taken\n");
    std::fflush(stdout);
    if (std::strcmp(argv[2], "die") == 0)
        ::raise(SIGKILL);
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return 0;
}
