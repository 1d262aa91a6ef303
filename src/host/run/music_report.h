// The player's figures in the run's report.
#pragma once
#include <nlohmann/json.hpp>

#include "machine/marker_log.h"

namespace host {

// Whether the module loaded, the rows, notes and pattern changes played,
// the final order position, and one [show seconds, order position,
// pattern, row] entry for every row the player started: all of it as the
// program marked it.
nlohmann::json MusicReport(const machine::MarkerLog& markers);

}  // namespace host
