#include "parts/text_parts.h"

#include "parts/part_ticks.h"
#include "platform/dos.h"
#include "platform/marker.h"
#include "platform/runtime.h"

constexpr std::array<std::string_view, 4> CreditedNames = {
    "Lumikarhu ",
    "Kipinakala ",
    "Ruostepeli ",
    "Sammalsointu ",
};

// Greeting 27 is written four times; it is an echo.
constexpr std::array<std::string_view, 36> Greetings = {
    "Lumihiutaleet ",         "Pakkasukot ",          "Kellarin Kissat ",     "Sininen Sauna ",
    "Ruosteiset Ruuvit ",     "Tervaskanto Crew ",    "Mustikkamafia ",       "Kahvinkeittajat ",
    "Revontulitehdas ",       "Saunatonttu Inc ",     "Pikselipaimenet ",     "Jaakiekkojengi ",
    "Lohikaarmeluola ",       "Mokkiporukka ",        "Kuutamokerho ",        "Tulikettu Crew ",
    "Pulla Patrol ",          "Hirvihirmut ",         "Mankeli Masters ",     "Sahkolammas ",
    "Kumisaapas Klubi ",      "Villasukkaveljet ",    "Routakorjaamo ",       "Lenkkimakkara ",
    "Kanttarelliklaani ",     "Savusaunan Soturit ",  "Kaikuluola ",          "Puolukkaprinssit ",
    "Jaaporan Terat ",        "Tahtipolyn Tanssijat ", "Rautalankaryhma ",    "Kaurapuuro Kollektiivi ",
    "Lyijykynat ",            "Myrskylyhty ",         "Karhunkierros Kru ",   "Ja kaikki muut ",
};

namespace {

constexpr std::string_view kClearScreen = "\x1B[2J";
constexpr std::string_view kLineEnd = "\r\n";
constexpr int kDiskWriteError = 101;
constexpr uint16_t kMaxScheduleValue = 430;

constexpr TextEntry Clear(uint16_t d, bool line_end) { return {d, TextAction::kClearScreen, kClearScreen, {}, line_end}; }
constexpr TextEntry Line(uint16_t d, std::string_view label, std::string_view text = {}) {
  return {d, TextAction::kWrite, label, text, true};
}
constexpr TextEntry End(uint16_t d) { return {d, TextAction::kEnd, {}, {}, false}; }

constexpr std::array kCreditsSchedule = {
    Clear(5, true),
    Line(10, "Krediz "),
    Line(20, " "),
    Line(30, "koodi: ", CreditedNames[0]),
    Line(40, CreditedNames[1]),
    Line(50, CreditedNames[2]),
    Line(60, "- "),
    Line(70, "Muzik: ", CreditedNames[3]),
    End(80),
};

// Greetings every 10 ticks from 30; 300 has no entry, and greeting 27
// comes four times.
constexpr std::array<TextEntry, 43> BuildGreetingsSchedule() {
  std::array<TextEntry, 43> s{};
  size_t n = 0;
  s[n++] = Clear(5, false);
  s[n++] = {10, TextAction::kWrite, "gREETTiNGS ", {}, false};
  s[n++] = Line(20, "tU ");
  uint16_t d = 30;
  auto greet = [&](int number) {
    s[n++] = Line(d, Greetings[number - 1]);
    d = static_cast<uint16_t>(d + 10);
  };
  for (int g = 1; g <= 27; ++g) greet(g);
  d = static_cast<uint16_t>(d + 10);
  for (int again = 0; again < 3; ++again) greet(27);
  for (int g = 28; g <= 36; ++g) greet(g);
  s[n++] = End(d);
  return s;
}
constexpr std::array kGreetingsSchedule = BuildGreetingsSchedule();
static_assert(kGreetingsSchedule.back().d == 430 && kGreetingsSchedule.back().action == TextAction::kEnd);

// One write statement; standard output is a device, so it reaches DOS at
// once. A failed write is a run-time failure.
void WriteStatement(std::string_view label, std::string_view text, bool line_end) {
  char buffer[64];
  size_t n = 0;
  for (std::string_view part : {label, text, line_end ? kLineEnd : std::string_view{}}) {
    for (char ch : part) buffer[n++] = ch;
  }
  uint16_t written = 0;
  const int status = DosWrite(kDosStdout, reinterpret_cast<const uint8_t*>(buffer), static_cast<uint16_t>(n), &written);
  if (status != 0 || written != n) RunError(kDiskWriteError);
}

// Entries are matched by equality only: a value that goes by unseen (a
// pass of the loop longer than a tick) is skipped, and the tick difference
// is never moved for it. The end entry alone also matches past its value,
// so a tick count that jumps (the BIOS's reset at midnight) still ends the
// part.
template <size_t N>
void RunTextSchedule(const std::array<TextEntry, N>& schedule) {
  const uint16_t end_value = schedule.back().d;
  // Which entry, if any, has the value d: one look-up per pass.
  std::array<int8_t, kMaxScheduleValue + 1> entry_at;
  entry_at.fill(-1);
  for (size_t i = 0; i < N; ++i) entry_at[schedule[i].d] = static_cast<int8_t>(i);

  // The output stream is standard output, handle 1: opening and closing it
  // leaves nothing to do, every statement having been written at once.
  bool done = false;
  // A pass that finds no entry finds none again until the tick count moves:
  // the passes between read the count and do nothing else.
  bool idle = false;
  PartTicks ticks = StartPartTicks();
  do {
    const uint16_t d = idle ? TicksAtNextTick(ticks) : TicksSince(ticks);
    if (d >= end_value) {
      done = true;
      continue;
    }
    const int index = entry_at[d];
    idle = index < 0;
    if (idle) continue;
    const TextEntry& e = schedule[index];
    if (e.action == TextAction::kClearScreen) {
      // The start stays: the screen is cleared on every pass through this tick.
      WriteStatement(e.label, {}, e.line_end);
    } else {
      WriteStatement(e.label, e.text, e.line_end);
      // d one larger at once: written exactly once, later entries one tick earlier.
      ticks.start = static_cast<uint16_t>(ticks.start - 1);
      MarkFrame();
    }
  } while (!done);
}

}  // namespace

void CreditsPart() { RunTextSchedule(kCreditsSchedule); }

void GreetingsPart() { RunTextSchedule(kGreetingsSchedule); }
