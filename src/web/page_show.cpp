/*
 * Runs the whole program on an emulated machine inside the page, and answers the page's questions
 * about settings, keys and part starts. Settings are parsed again from the query and clock at each
 * call that needs them; what lasts between calls is one viewer and the last surveyed outline. A
 * run takes that outline if it was made for the same query and clock, and otherwise surveys first.
 * Input goes into the viewer's queue, and the watch session is given that same viewer.
 */
#include "web/page_show.h"

#include <cstdio>
#include <exception>
#include <optional>

#include "frame/main_block.h"
#include "machine/machine.h"
#include "player/address_settings.h"
#include "player/control_bar.h"
#include "player/controls.h"
#include "player/card_sound.h"
#include "player/problem.h"
#include "player/show_survey.h"
#include "player/watch_session.h"
#include "web/embedded_files.h"
#include "web/page_keys.h"

namespace web {
namespace {

// WriteSong fills this folder and Configure points each machine at it, so both must use the same
// path.
constexpr char kDosDir[] = "/dos";
// While it surveys or seeks, the show hands control back this often.
constexpr double kHandBackSeconds = 0.030;

PageViewer g_viewer;

// The outline surveyed for the settings of `query` (and the clock).
struct Surveyed {
  // Both must match exactly for reuse: an outline surveyed at 12:00:00 is not used for a run
  // started with 12:00:01.
  std::string query, local_clock;
  player::ShowOutline outline;
};
// Empty until a first survey has finished; each later one replaces it whole.
std::optional<Surveyed> g_surveyed;

void PrintDiagnostic(void* /*context*/, std::string_view line) { player::PrintMessage(line); }

player::AddressSettings ReadSettings(std::string_view query, std::string_view local_clock) {
  // The page's own clock is well formed; should it not be, noon.
  const player::ClockTime local = player::ParseClock(std::string(local_clock)).value_or(player::ClockTime{12, 0, 0});
  return player::SettingsFromQuery(query, local);
}

void Configure(machine::Machine& pc, const player::RunSettings& settings) {
  pc.dos().SetDirectory(kDosDir);
  pc.runtime().SetDiagnosticSink(&PrintDiagnostic, nullptr);
  player::ConfigureRun(pc, settings);
}

// The part outline, from a quiet run of the same settings.
player::ShowOutline Survey(const player::RunSettings& settings, const machine::MachineProfile& profile,
                           PageWallClock& clock) {
  machine::Machine pc(profile);
  Configure(pc, settings);
  // Has to follow Configure, which installs the printing sink; otherwise the survey would print
  // its diagnostics in addition to those of the run.
  pc.runtime().SetDiagnosticSink(nullptr, nullptr);
  double handed_back = clock.Seconds();
  return player::SurveyShow(pc, &ProgramEntry, [&] {
    if (clock.Seconds() - handed_back < kHandBackSeconds) return;
    clock.Sleep(0);
    // Read again after the sleep, so time spent in the browser does not count towards the next 30
    // ms of work.
    handed_back = clock.Seconds();
  });
}

}  // namespace

std::string PageSettingsProblem(std::string_view query, std::string_view local_clock) {
  return ReadSettings(query, local_clock).problem;
}

bool PageStartsPaused(std::string_view query, std::string_view local_clock) {
  return ReadSettings(query, local_clock).settings.paused;
}

bool QueuePageKey(const PageKeyEvent& key) { return g_viewer.QueueKey(key); }

void QueuePagePointer(const PagePointerEvent& event) { g_viewer.QueuePointer(event); }

void RepaintPageLook() { g_viewer.Repaint(); }

std::string ChapterNearOnBar(double fraction, double reach) {
  if (!g_surveyed) return "";
  // The nearest chapter is a pointer into this local list, so its label is built before returning.
  const std::vector<player::Chapter> chapters = player::ChaptersOf(g_surveyed->outline);
  const player::Chapter* c = player::ChapterNear(chapters, g_surveyed->outline.end_seconds, fraction, reach);
  return c ? player::ChapterLabel(*c) : "";
}

std::string HelpTable() {
  std::string table;
  for (const player::ControlInfo& c : player::Controls()) {
    if (PageHasKeyFor(c.control)) table += std::string(c.keys) + "\t" + c.what + "\n";
  }
  return table;
}

void PrepareShow() { WriteSong(kDosDir); }

void SurveyPageShow(std::string_view query, std::string_view local_clock) {
  const player::AddressSettings read = ReadSettings(query, local_clock);
  if (!read.problem.empty()) return;
  WriteSong(kDosDir);
  PageWallClock clock;
  // Control goes back to the page during the survey, so the result is stored only once complete;
  // until then ChapterNearOnBar sees the previous outline or none.
  player::ShowOutline outline = Survey(read.settings, *machine::FindMachineProfile(read.settings.machine), clock);
  g_surveyed = Surveyed{std::string(query), std::string(local_clock), std::move(outline)};
}

int RunPageShow(std::string_view query, std::string_view local_clock, double audio_rate, bool again) {
  const player::AddressSettings read = ReadSettings(query, local_clock);
  if (!read.problem.empty()) {
    player::PrintMessage(read.problem);
    return 2;
  }
  player::RunSettings settings = read.settings;
  if (again) {
    settings.paused = false;          // from where the address said, playing
    // Must be read before the viewer is replaced below, which resets its look to the default.
    settings.look = g_viewer.look();  // the look chosen last time stays
  }
  const machine::MachineProfile profile = *machine::FindMachineProfile(settings.machine);
  WriteSong(kDosDir);
  // A fresh viewer also drops input still queued from an earlier run.
  g_viewer = PageViewer(std::string(query));
  PageSettingsStore kept;
  PageWallClock clock;
  std::optional<PageSound> sound;
  if (audio_rate > 0) sound.emplace(audio_rate);
  player::WatchOptions options;
  options.run_on_forward = true;
  options.hand_back_every = kHandBackSeconds;
  try {
    if (!g_surveyed || g_surveyed->query != query || g_surveyed->local_clock != local_clock)
      g_surveyed = Surveyed{std::string(query), std::string(local_clock), Survey(settings, profile, clock)};
    player::WatchSession session({&g_viewer, sound ? &*sound : nullptr, &clock, nullptr, nullptr, &kept},
                                 g_surveyed->outline, {settings.start_seconds, settings.paused, settings.look}, options);
    // One pass is one machine running the program from its beginning. The session lives outside
    // the loop and so carries over from pass to pass, while a seek request leaves the pass by
    // exception and the next builds a new machine.
    for (;;) {
      machine::Machine pc(profile);
      Configure(pc, settings);
      player::CardSound card(pc);
      pc.vga().SetFrameSink(&session);
      const player::RunBinding binding(&session, pc, card);
      try {
        const machine::ProgramTerminated end = machine::RunProgram(pc, &ProgramEntry);
        card.TakeNow();
        session.PresentTheRest();
        if (sound) sound->Drain(0.5);
        pc.vga().SetFrameSink(nullptr);
        // A run-time error is a normal return here, not an exception: error 101 is printed and 101
        // is also the exit code.
        if (end.runtime_error != 0) player::PrintMessage("run-time error " + std::to_string(end.runtime_error));
        return end.exit_code;
      } catch (const player::SeekRequest&) {
        pc.vga().SetFrameSink(nullptr);  // the session knows where to: the next run replays to there
      }
    }
  } catch (const std::exception& e) {
    player::PrintMessage(e.what());
    return 1;
  }
}

}  // namespace web
