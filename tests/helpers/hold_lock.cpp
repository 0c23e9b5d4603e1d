// Helper program: another instance of the tool as its single-instance lock sees it.
//   hold_lock PATH hold       takes the lock, says "taken", keeps it until its input closes
//   hold_lock PATH die        takes the lock, says "taken", and dies by SIGKILL, leaving it behind
//   hold_lock PATH contend N  N times: takes the lock if it can, and while it holds it makes
//                             PATH.owner, which must not exist (else it says "both"); gives it up;
//                             then says "taken K" for the K times it had it
#include "files/instance_lock.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

int contend(char const* path, int rounds)
{
    const std::string owner = std::string(path) + ".owner";
    int taken = 0;
    for (int round = 0; round < rounds; ++round) {
        InstanceLock lock(QString::fromLocal8Bit(path));
        if (lock.try_take() != InstanceLock::Outcome::taken)
            continue;
        ++taken;
        const int fd = ::open(owner.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) {
            std::printf("both\n");
            return 1;
        }
        ::close(fd);
        ::usleep(200);
        ::unlink(owner.c_str());
    }
    std::printf("taken %d\n", taken);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    if (std::strcmp(argv[2], "contend") == 0)
        return argc < 4 ? 2 : contend(argv[1], std::atoi(argv[3]));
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
