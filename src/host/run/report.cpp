#include "host/run/report.h"

#include <string>

#include "host/run/music_report.h"

namespace host {
namespace {

// The sound card's figures; null on a PC without one.
nlohmann::json Gf1Report(machine::Machine& pc, const RunFacts& facts) {
  const machine::Gf1Card* card = pc.gf1();
  if (!card) return nullptr;
  const machine::Gf1Stats& s = card->stats();
  // The show's rate is the one most frames went out at.
  int voices = card->active_voices();
  for (int n = 0; n <= machine::Gf1Card::kVoiceCount; ++n) {
    if (s.frames_at_voices[n] > s.frames_at_voices[voices]) voices = n;
  }
  nlohmann::json g;
  g["base"] = card->base();
  g["voices_started"] = s.voices_started;
  g["peak_active_voices"] = s.peak_active_voices;
  g["active_voices"] = voices;
  g["output_rate_hz"] = machine::Gf1Card::OutputRate(voices);
  if (facts.audio_underruns) g["audio_underruns"] = *facts.audio_underruns;
  return g;
}

// Each part the program marked: its name, when it started and ended in
// show time, and the frames it completed. A part cut short by the end of
// the run ends with the run.
nlohmann::json PartsList(const machine::MarkerLog& markers, machine::Time run_end) {
  nlohmann::json parts = nlohmann::json::array();
  for (const machine::MarkedStretch& s : markers.stretches()) {
    parts.push_back({{"name", s.name},
                     {"start", machine::UnitsToSeconds(s.start)},
                     {"end", machine::UnitsToSeconds(s.ended ? s.end : run_end)},
                     {"frames", s.frames},
                     {"complete", s.ended}});
  }
  return parts;
}

}  // namespace

nlohmann::json BuildReport(machine::Machine& pc, const RunFacts& facts) {
  nlohmann::json r;
  r["show_seconds"] = facts.show_seconds;
  r["exit_code"] = facts.exit_code;
  r["machine"] = facts.machine;
  r["host_seconds"] = facts.host_seconds;
  r["speed"] = facts.host_seconds > 0 ? facts.show_seconds / facts.host_seconds : 0.0;
  r["music"] = MusicReport(pc.markers());
  r["parts"] = PartsList(pc.markers(), pc.now());
  r["timer"] = TimerReport(pc.markers(), facts.timer_probe);
  r["gf1"] = Gf1Report(pc, facts);
  if (!facts.window.is_null()) r["window"] = facts.window;
  return r;
}

Problem WriteReport(OutputFile& out, const nlohmann::json& report) {
  const std::string text = report.dump(2) + "\n";
  out.Write(text.data(), text.size());
  return out.Close();
}

}  // namespace host
