// What the inside view shows at one presented frame, as plain data: the
// player's position and the pattern rows around it, the GF1's voices, the
// interrupts of the last frames on a time axis, the DAC and the parts. It
// is built from the machine's read-only state (device state, the device
// watch, the marker log) and the view's own reading of the module file the
// program opened; the text and picture layers only draw it.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/time.h"
#include "player/inside_view/module_rows.h"

namespace player {

struct PatternLine {
  int row = 0;
  bool playing = false;
  ModuleRows::Row cells{};
};

struct PatternPanel {
  bool known = false;  // a row has played from a module the view could read
  int order = 0, pattern = 0, row = 0;
  int order_count = 0;
  int speed = 0, tempo = 0;
  std::vector<int> channels;     // the module's channels in use
  std::vector<PatternLine> lines;  // the playing row and up to 8 on either side
};

struct VoiceLine {
  int voice = 0;
  int channel = -1;           // the channel whose note started it; -1 not known
  uint16_t frequency = 0;     // the frequency register
  double rate_hz = 0;         // samples a second it steps through
  uint32_t c4_rate = 0;       // the instrument's rate for C-4
  uint16_t volume = 0;        // 12-bit logarithmic index
  int ramp = 0;               // +1 rising, -1 falling, 0 still
  uint8_t pan = 7;
  bool looping = false;
  double place = 0;           // 0..1 between the sample's start and end addresses
  std::vector<float> scope;   // its own output over the last frame
};

struct TimeMark {
  enum Kind { kTimer, kKeyboard, kFlash };
  static constexpr int kNoSlot = -1;  // an INT 8 the BIOS's own handler took
  static constexpr int kBusy = -2;    // an INT 8 that found its slot still being served
  machine::Time when = 0;
  Kind kind = kTimer;
  int slot = kNoSlot;  // the timer slot an INT 8 served
};

struct TimeLinePanel {
  machine::Time from = 0, to = 0;  // the axis: the last three frames
  std::vector<std::pair<machine::Time, machine::Time>> retraces;
  std::vector<TimeMark> marks;
  int frame_slot = -1, player_slot = -1;  // slots learned from what their handlers did
  double bios_tick_hz = 0;  // 0 until two ticks are seen
  double flash_lag_ms = -1;  // the latest flash after its retrace's start; -1 none seen
  // The column of time t on an axis `width` pixels wide.
  int X(machine::Time t, int width) const;
};

struct PalettePanel {
  std::array<uint32_t, 256> rgb{};
  std::array<bool, 256> written{};  // during the last frame
};

struct PartsPanel {
  std::vector<std::string> names;
  int current = -1;
  double frames_per_second = 0;
};

struct InsideModel {
  double show_seconds = 0;
  PatternPanel pattern;
  std::vector<VoiceLine> voices;
  TimeLinePanel time_line;
  PalettePanel palette;
  PartsPanel parts;
};

}  // namespace player
