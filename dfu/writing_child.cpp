// Setting up the child that writes a device, and the silence limit of a download.
#include "dfu/writing_child.h"

#include <QtGlobal>

#include <csignal>

#include <unistd.h>

namespace DFU {

int download_silence_limit_from_environment()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue(download_silence_limit_variable, &ok);
    return ok && ms > 0 ? ms : download_silence_limit_ms;
}

void detach_writing_child()
{
    ::setsid();
    // Ignored dispositions survive exec; dfu-util keeps them.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int signal_number : {SIGHUP, SIGINT, SIGTERM, SIGQUIT, SIGPIPE})
        ::sigaction(signal_number, &ignore, nullptr);
}

} // namespace DFU
