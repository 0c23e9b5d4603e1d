// Test helper: reads its own command line with parse_arguments and prints the resulting switches.
#include "app/command_line.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const WindowOptions options = parse_arguments(&app);
    std::printf("simulator::use=%s use_log_window=%s\n", options.use_simulator ? "true" : "false",
                options.use_log_window ? "true" : "false");
    return 0;
}
