/*
 * Turns the model's fields into the short strings of the inside view. The picture sets them on a
 * character grid, so column widths matter as much as the words. The functions keep no state and
 * build on each other: a pattern line is made of cells, a cell begins with a note, and a slot's
 * letter comes from its name. Missing values become dots, dashes or a short phrase.
 */
#include "player/inside_view/inside_text.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace player {
namespace {

constexpr const char* kNoteNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};
constexpr int kC4 = 4 * 12;  // semitones from C-0

// Text beyond 159 characters is cut off. The values go to a C variadic call, so strings must be
// passed as c_str().
std::string Printf(const char* format, auto... values) {
  char text[160];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

}  // namespace

std::string NoteText(uint8_t note) {
  if (note == ModuleCell::kNoteOff) return "^^^";
  if (note == ModuleCell::kNoNote || (note & 15) >= 12) return "...";
  // The high four bits are the octave and the low four the semitone: 0x41 gives "C#4".
  return Printf("%s%d", kNoteNames[note & 15], note >> 4);
}

std::string CellText(const ModuleCell& c) {
  // The remainder keeps the column two characters wide, so instrument 105 shows as 05.
  const std::string instrument = c.instrument ? Printf("%02d", c.instrument % 100) : "..";
  const std::string volume = c.volume != ModuleCell::kNoVolume ? Printf("%02d", c.volume % 100) : "..";
  const std::string effect =
      c.command >= 1 && c.command <= 26 ? Printf("%c%02X", 'A' + c.command - 1, c.info) : "...";
  return NoteText(c.note) + " " + instrument + " " + volume + " " + effect;
}

std::string PitchText(double rate_hz, uint32_t c4_rate) {
  if (rate_hz <= 0 || c4_rate == 0) return "---";
  // Each doubling of the rate adds 12 semitones: 16000 Hz against a C-4 rate of 8000 gives 48 + 12
  // = 60, written "C-5+00".
  const double semitones = kC4 + 12.0 * std::log2(rate_hz / c4_rate);
  const long nearest = std::lround(semitones);
  const int cents = static_cast<int>(std::lround((semitones - static_cast<double>(nearest)) * 100.0));
  // Must come before the table lookup, as a pitch below C-0 would give a negative index.
  if (nearest < 0 || nearest > 9 * 12 + 11) return "---";
  return Printf("%s%ld%+03d", kNoteNames[nearest % 12], nearest / 12, cents);
}

std::string PositionText(const PatternPanel& p) {
  if (!p.known) return "no module playing";
  return Printf("order %03d/%03d  pattern %03d  row %02d  speed %d  tempo %d", p.order, p.order_count, p.pattern,
                p.row, p.speed, p.tempo);
}

std::string PatternLineText(const PatternPanel& p, const PatternLine& line, int channels_shown) {
  std::string text = Printf("%02d", line.row) + (line.playing ? ">" : " ");
  for (int i = 0; i < channels_shown && i < static_cast<int>(p.channels.size()); ++i)
    text += "|" + CellText(line.cells[p.channels[i]]);
  return text;
}

std::string VoiceText(const VoiceLine& v) {
  const std::string channel = v.channel >= 0 ? Printf("%02d", v.channel + 1) : "--";
  return Printf("%02d ch%s %-6s %5u", v.voice, channel.c_str(), PitchText(v.rate_hz, v.c4_rate).c_str(), v.frequency);
}

std::string SlotName(const TimeLinePanel& t, int slot) {
  if (slot == 0 || slot == TimeMark::kNoSlot) return "BIOS";
  if (slot == TimeMark::kBusy) return "busy";
  // A slot learned as both frame and player is called frame, which agrees with the order of tests
  // in SlotInk.
  if (slot == t.frame_slot) return "frame";
  if (slot == t.player_slot) return "player";
  return Printf("slot %d", slot);
}

char SlotLetter(const TimeLinePanel& t, int slot) {
  if (slot == TimeMark::kBusy) return '!';
  const std::string name = SlotName(t, slot);
  // Finding the prefix at position 0 singles out the slots without a role; slot 11 becomes 'b'.
  if (name.rfind("slot ", 0) == 0) return "0123456789abcdef"[slot & 15];
  return static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
}

std::string TimeLineText(const TimeLinePanel& t) {
  const std::string tick = t.bios_tick_hz > 0 ? Printf("BIOS tick %.2f Hz", t.bios_tick_hz) : "BIOS tick --";
  // A lag of 0 is a real value, so only a negative one means no flash; 0.12 ms prints as 120 us.
  const std::string lag = t.flash_lag_ms >= 0 ? Printf("flash %.0f us after the retrace began", t.flash_lag_ms * 1000.0) : "no flash";
  return tick + "   " + lag;
}

std::string PartsText(const PartsPanel& p) {
  // The tracker counts the stretches entered, which can exceed a list of names given beforehand,
  // so the upper bound matters too.
  if (p.current < 0 || p.current >= static_cast<int>(p.names.size())) return "between parts";
  return Printf("part %d of %d: %s  %.1f frames/s", p.current + 1, static_cast<int>(p.names.size()),
                p.names[p.current].c_str(), p.frames_per_second);
}

}  // namespace player
