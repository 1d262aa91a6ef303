/*
 * Builds the music part of the report from the machine's marked events and the player's global
 * counters, as they stand at the call.
 */
#include "host/music_report.h"

#include "music/module.h"
#include "music/player_state.h"

namespace host {

nlohmann::json MusicReport(machine::Machine& pc) {
  nlohmann::json rows = nlohmann::json::array();
  for (const machine::MarkedEvent& m : pc.markers().events()) {
    // Events with other tags can share the list; the rows keep the list's order.
    if (m.tag != kRowStartMarker) continue;
    rows.push_back({machine::UnitsToSeconds(m.when), m.a, m.b, m.c});
  }
  return {
      {"module_loaded", Module.Loaded},
      {"rows_played", Player.Stats.RowsPlayed},
      {"notes_started", Player.Stats.NotesStarted},
      {"pattern_changes", Player.Stats.PatternChanges},
      {"final_order_position", Player.OrderPos},
      {"rows", std::move(rows)},
  };
}

}  // namespace host
