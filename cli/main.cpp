// vantrel-upgrade-cli: the command line for service benches.
#include "cli/cli_program.h"

int main(int argc, char** argv)
{
    return run_upgrade_cli(argc, argv);
}
