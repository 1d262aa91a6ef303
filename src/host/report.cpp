/*
 * Gathers a run's figures into one JSON object and writes it as indented text.
 */
#include "host/report.h"

#include <fstream>

#include "host/music_report.h"

namespace host {

nlohmann::json BuildReport(machine::Machine& pc, const RunFacts& facts) {
  nlohmann::json r;
  r["show_seconds"] = facts.show_seconds;
  r["exit_code"] = facts.exit_code;
  r["machine"] = facts.machine;
  r["host_seconds"] = facts.host_seconds;
  // Show seconds per host second: 120 played in 40 gives 3.0, and a host time of 0 gives 0.0
  // instead of a division by zero.
  r["speed"] = facts.host_seconds > 0 ? facts.show_seconds / facts.host_seconds : 0.0;
  r["music"] = MusicReport(pc);
  return r;
}

bool WriteReport(const std::filesystem::path& file, const nlohmann::json& report) {
  std::ofstream out(file);
  if (!out) return false;
  out << report.dump(2) << "\n";
  return static_cast<bool>(out);
}

}  // namespace host
