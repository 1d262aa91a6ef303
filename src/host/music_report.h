// The player's figures in the run's report.
#pragma once
#include <nlohmann/json.hpp>

#include "machine/machine.h"

namespace host {

// Whether the module loaded, the rows, notes and pattern changes played,
// the final order position, and one [show seconds, order position,
// pattern, row] entry for every row the player started.
nlohmann::json MusicReport(machine::Machine& pc);

}  // namespace host
