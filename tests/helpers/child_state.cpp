// Stand-in program that tells how it was started: its process, group and session, the
// signals it ignores (as /proc shows them, hexadecimal) and what its standard input is.
//   child_state   prints: pid=N pgid=N sid=N ignored=HEX stdin=PATH
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

int main()
{
    std::string ignored = "?";
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            if (std::strncmp(line, "SigIgn:", 7) == 0) {
                ignored = line + 7;
                ignored.erase(0, ignored.find_first_not_of(" \t"));
                ignored.erase(ignored.find_last_not_of(" \t\n") + 1);
            }
        }
        std::fclose(status);
    }
    char input[512] = {};
    if (::readlink("/proc/self/fd/0", input, sizeof input - 1) < 0)
        std::strcpy(input, "closed");
    std::printf("pid=%d pgid=%d sid=%d ignored=%s stdin=%s\n", int(::getpid()), int(::getpgrp()), int(::getsid(0)),
                ignored.c_str(), input);
    return 0;
}
