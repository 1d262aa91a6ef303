/*
 * Turns the marker log into the music figures: a pass over the events collects the row entries,
 * and the rest comes from the log's counts and states.
 */
#include "host/run/music_report.h"

#include "frame/marker_tags.h"

namespace host {

nlohmann::json MusicReport(const machine::MarkerLog& markers) {
  nlohmann::json rows = nlohmann::json::array();
  for (const machine::MarkedEvent& m : markers.events()) {
    if (m.tag != kRowStartMarker) continue;
    rows.push_back({machine::UnitsToSeconds(m.when), m.a, m.b, m.c});
  }
  // Taken before `rows` is moved into the result, after which its size could not be relied on.
  const auto rows_played = rows.size();
  return {
      {"module_loaded", markers.state(kModuleLoadedMarker) != 0},
      {"rows_played", rows_played},
      {"notes_started", markers.count(kNoteStartMarker)},
      {"pattern_changes", markers.count(kPatternChangeMarker)},
      {"final_order_position", markers.state(kOrderPositionMarker)},
      {"rows", std::move(rows)},
  };
}

}  // namespace host
