// Redirection of every dfu-util command to the simulator script.
#pragma once

#include "dfu/command.h"

#include <QString>

#include <map>
#include <memory>

namespace DFU {
class DfuUtilLink;
}

namespace simulator {

enum Setup { normal = 0, fast_progress = 1 };

extern const QString script_name;

// The folder that holds the script: $VANTREL_SIMULATOR_DIR when set and not empty,
// else the installed folder beside the program's own (share/<package>/simulator seen
// from bin/) when it holds the script, else the build's simulator folder.
QString directory();
QString dfu_util_path(QString name);
// A device link whose every command runs the simulator script; what it reads goes to `work_dir`.
std::unique_ptr<DFU::DfuUtilLink> make_link(Setup setup, QString const& work_dir);
// Points every row of `table` at the simulator script, telling it which command it stands in for.
void redirect_to_simulator(std::map<DFU::CmdID, DFU::Command>& table, Setup setup);
// Asks the script to put the simulated devices into a prepared configuration; its exit code.
int sim_setup_prepared_config(QString config);

} // namespace simulator
