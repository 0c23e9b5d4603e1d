// The program vantrel-upgrade-cli: start-up, the session's thread, signals and hotplug, and its exit status.
#pragma once

int run_upgrade_cli(int argc, char** argv);
