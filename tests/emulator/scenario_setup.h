// Scenario set-up: turns the options of "dfuse-emulator setup" into state folder contents.
#pragma once

#include "bus_folder.h"
#include "state_folder.h"

#include <QString>
#include <QStringList>

namespace Emulator {

// Usage text of the set-up options.
extern const char scenario_setup_usage[];

// Applies the options in order; on a bad option returns false with `error` set.
bool apply_scenario_setup(StateFolder const& state, QStringList const& options, QString* error);

// The same for a bus of several bootloaders: "--devices N" first makes the folder such a
// bus (or changes its count); on a bus, --second-device and --event-storm set the bus up
// and every other option is applied to each of its devices in turn.
bool apply_bus_setup(BusFolder const& bus, QStringList const& options, QString* error);

// Sets up, from scratch, the device that is to take this one's place (serial, OTP and
// flash options only matter) and marks it ready for the bus to swap in.
bool stage_swap(StateFolder const& state, QStringList const& options, QString* error);

} // namespace Emulator
