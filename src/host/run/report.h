// --report: a JSON summary of the run.
#pragma once
#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

#include "host/run/output_file.h"
#include "host/run/timer_probe.h"
#include "machine/machine.h"

namespace host {

struct RunFacts {
  double show_seconds = 0;
  double host_seconds = 0;
  int exit_code = 0;
  std::string machine;
  const TimerProbe* timer_probe = nullptr;
  std::optional<uint64_t> audio_underruns;  // runs that played through the audio device
  nlohmann::json window;                     // a watched run's own figures; null otherwise
};

// The summary of a finished run: the run's own facts and what each
// subsystem reports of itself.
nlohmann::json BuildReport(machine::Machine& pc, const RunFacts& facts);
// Writes `report` into `out`, opened before the run so that a file that
// cannot be written is found before the show, and closes it.
Problem WriteReport(OutputFile& out, const nlohmann::json& report);

}  // namespace host
