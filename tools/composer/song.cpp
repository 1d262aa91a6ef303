#include "composer/song.h"

#include "composer/band.h"
#include "composer/instruments.h"
#include "composer/s3m_writer.h"

namespace composer {
namespace {

const Progression kVerse{kAMinor, kFMajor, kCMajor, kGMajor};
const Progression kTurn{kAMinor, kFMajor, kGMajor, kEMajor};
const Progression kBreakOne{kDMinor, kAMinor, kFMajor, kEMajor};
const Progression kBreakTwo{kDMinor, kAMinor, kBFlatMajor, kEMajor};

// Drum bars used across the song.
constexpr const char* kFourKick = "X...x...X...x...";
constexpr const char* kBackbeat = "....X.......X...";
constexpr const char* kNoSnare = "................";
constexpr const char* kSixteenthHats = "XxxxXxxxXxxxXxxx";
constexpr const char* kOpenEndHats = "XxxxXxxxXxxxXxO.";
constexpr const char* kOffbeatHats = "..x...x...x...x.";

constexpr const char* kBassGroove = "R..r..o.R..r..O.";
constexpr const char* kBassPulse = "R.r.R.r.R.r.R.r.";

void FullGroove(PatternBuilder& b, const Progression& chords) {
  for (int bar = 0; bar < 4; ++bar) {
    Drums(b, bar, kFourKick, kBackbeat, bar % 2 == 1 ? kOpenEndHats : kSixteenthHats);
  }
  Bass(b, chords, kBassGroove, 42);
}

void ThemeAMelody(PatternBuilder& b) {
  Lead(b, kLeadChannel,
       {"E-5 . . . E-5 . D-5 . C-5 . . . D-5 . E-5 .", "F-5 . . . E-5 . C-5 . . . A-4 . C-5 . . .",
        "G-5 . . . E-5 . . . D-5 . C-5 . D-5 . E-5 .", "D-5 . . . . . B-4 . G-4 . . . . . . ^"},
       44);
  // The last note falls away before it is cut.
  for (int row = 60; row < 63; ++row) b.Effect(row, kLeadChannel, 'E', 2);
}

void ThemeBMelody(PatternBuilder& b) {
  Lead(b, kLeadChannel,
       {"A-4 . C-5 . E-5 . A-5 . G-5 . E-5 . . . C-5 .", "D-5 . . . C-5 . A-4 . C-5 . . . F-5 . . .",
        "E-5 . D-5 . . . B-4 . D-5 . . . G-5 . . .", "G#5 . . . . . . . E-5 . . . B-4 . ^ ."},
       44);
}

void ThemeA2Melody(PatternBuilder& b) {
  Lead(b, kLeadChannel,
       {"E-5 . . . E-5 . D-5 . C-5 . . . D-5 . E-5 .", "F-5 . . . E-5 . C-5 . . . A-4 . C-5 . D-5 .",
        "E-5 . G-5 . A-5 . G-5 . E-5 . . . D-5 . C-5 .", "D-5 . . . . . G-4 . B-4 . D-5 . G-5 . . ."},
       44);
}

void ThemeB2Melody(PatternBuilder& b) {
  Lead(b, kLeadChannel,
       {"A-5 . G-5 . E-5 . C-5 . D-5 . E-5 . . . A-4 .", "C-5 . . . D-5 . F-5 . E-5 . . . C-5 . . .",
        "D-5 . . . B-4 . G-4 . B-4 . D-5 . G-5 . F-5 .", "E-5 . . . . . . . . . . . ^ . . ."},
       44);
}

// A rising wind under the last bar into a drop: F slides the noise upwards
// while the volume column opens it up.
void WindRiser(PatternBuilder& b, int from_row, int rows, int start_volume, int end_volume) {
  b.Note(from_row, kFxChannel, "C-4", kWind, start_volume);
  for (int i = 1; i < rows; ++i) {
    b.Effect(from_row + i, kFxChannel, 'F', 1);
    b.Volume(from_row + i, kFxChannel, start_volume + (end_volume - start_volume) * i / (rows - 1));
  }
}

// A snare roll that speeds up: two, then three, then six hits per row.
void SnareRoll(PatternBuilder& b, int from_row, int rows, int start_volume, int end_volume) {
  for (int i = 0; i < rows; ++i) {
    const int row = from_row + i;
    b.Note(row, kSnareChannel, "C-4", kSnare, start_volume + (end_volume - start_volume) * i / (rows - 1));
    const uint8_t every = i < rows / 2 ? 3 : (i < rows - 2 ? 2 : 1);
    b.Effect(row, kSnareChannel, 'Q', every);
  }
}

// Pad and wind fade in; the pluck wakes up in the second half.
Pattern IntroDawn() {
  Pattern p{};
  PatternBuilder b(p);
  b.Effect(0, kKickChannel, 'A', 6);     // the song may loop back here: reset speed
  b.Effect(0, kSnareChannel, 'T', 125);  // and tempo
  Pads(b, kVerse, 10);
  b.Volume(16, kPadLowChannel, 26);
  b.Volume(16, kPadHighChannel, 26);
  for (int row = 1; row < 16; ++row) {
    b.Effect(row, kPadLowChannel, 'D', VolumeFineUp(1));
    b.Effect(row, kPadHighChannel, 'D', VolumeFineUp(1));
  }
  b.Note(0, kFxChannel, "C-4", kWind, 6);
  for (int row = 1; row <= 12; ++row) b.Effect(row, kFxChannel, 'D', VolumeFineUp(2));
  for (int row = 40; row < 46; ++row) b.Effect(row, kFxChannel, 'D', VolumeDown(1));
  b.Cut(48, kFxChannel);
  for (int bar = 2; bar < 4; ++bar) {
    for (int i = 0; i < 8; ++i) {
      b.Note(bar * kBarRows + 2 * i, kArpChannel, kVerse[bar].arp[static_cast<size_t>(i % 3)], kPluck,
             12 + bar * 2 + i);
    }
  }
  // After the song loops the pluck would keep its last bounce position.
  b.Effect(32, kArpChannel, 'S', PanTo(4));
  b.Rhythm(kHatChannel, 48, kClosedHat, kOffbeatHats, 18, 14);
  return p;
}

// Bass and kick arrive; the pluck settles into eighths.
Pattern IntroStir() {
  Pattern p{};
  PatternBuilder b(p);
  Pads(b, kVerse, 32);
  Bass(b, kVerse, "R.......R...O...", 40);
  Arpeggio(b, kVerse, "01213121", 2, 22);
  for (int bar = 0; bar < 3; ++bar) Drums(b, bar, "X.......x.......", kNoSnare, kOffbeatHats);
  Drums(b, 3, kFourKick, kNoSnare, "..x...x...x...O.");
  return p;
}

// The beat at full pace, still without a melody.
Pattern BuildPulse() {
  Pattern p{};
  PatternBuilder b(p);
  b.Note(0, kFxChannel, "C-4", kCymbal, 34);
  Pads(b, kVerse, 28);
  for (int bar = 0; bar < 4; ++bar) Drums(b, bar, kFourKick, kBackbeat, kSixteenthHats);
  Bass(b, kVerse, kBassPulse, 44);
  Arpeggio(b, kVerse, "0123212301232123", 1, 18);
  return p;
}

// Three bars: two of beat, one of snare roll and riser, then a pattern break
// drops straight into the theme.
Pattern BuildRoll() {
  Pattern p{};
  PatternBuilder b(p);
  Pads(b, kVerse, 28);
  for (int bar = 0; bar < 2; ++bar) Drums(b, bar, kFourKick, kBackbeat, kSixteenthHats);
  Drums(b, 2, "X...x...X.......", kNoSnare, "XxxxXxxx........");
  Bass(b, kVerse, kBassPulse, 44);
  b.Cut(44, kBassChannel);
  Arpeggio(b, kVerse, "0123212301232123", 1, 18);
  SnareRoll(b, 32, 16, 20, 60);
  WindRiser(b, 32, 16, 12, 44);
  b.Effect(47, kEchoChannel, 'C', 0);
  return p;
}

Pattern Theme(void (*melody)(PatternBuilder&), const Progression& chords, bool cymbal, bool skip_swell) {
  Pattern p{};
  PatternBuilder b(p);
  if (cymbal) b.Note(0, kFxChannel, "C-4", kCymbal, 36);
  Pads(b, chords, 20, skip_swell);
  FullGroove(b, chords);
  Arpeggio(b, chords, "0123212301232123", 1, 14);
  melody(b);
  return p;
}

Pattern ThemeWithEcho(void (*melody)(PatternBuilder&), const Progression& chords, bool cymbal,
                      bool skip_swell = false) {
  Pattern p = Theme(melody, chords, cymbal, skip_swell);
  PatternBuilder b(p);
  b.Echo(kLeadChannel, kEchoChannel, 3, 16);
  return p;
}

Pattern ThemeWithHarmony(void (*melody)(PatternBuilder&), const Progression& chords) {
  Pattern p = Theme(melody, chords, false, false);
  PatternBuilder b(p);
  HarmonyBelow(b, 26);
  return p;
}

// The turn with a tom fill; the bass dives away into the break.
Pattern TurnIntoBreak() {
  Pattern p = ThemeWithEcho(ThemeB2Melody, kTurn, false);
  PatternBuilder b(p);
  for (int row = 48; row < 64; ++row) {
    b.At(row, kSnareChannel) = Cell{};
    b.At(row, kKickChannel) = Cell{};
  }
  b.Rhythm(kKickChannel, 48, kKick, "X.......X.....X.", 60, 50);
  b.Melody(kSnareChannel, 52, kSnare, "C-4 . . . A-3 . G-3 . E-3 D-3 C-3 .", 44);
  for (int row = 48; row < 64; ++row) b.At(row, kBassChannel) = Cell{};
  b.Note(48, kBassChannel, "E-3", kBass, 46);
  for (int row = 56; row < 63; ++row) b.Effect(row, kBassChannel, 'E', 4);
  b.Cut(63, kBassChannel);
  return p;
}

// Half-speed rows: pads, pluck and a quiet lead over wind.
Pattern BreakHush() {
  Pattern p{};
  PatternBuilder b(p);
  b.Effect(0, kKickChannel, 'A', 8);
  Pads(b, kBreakOne, 26);
  Arpeggio(b, kBreakOne, "0212", 4, 18);
  Bass(b, kBreakOne, "R...............", 32);
  b.Note(0, kFxChannel, "C-4", kWind, 12);
  Lead(b, kLeadChannel,
       {"F-4 . . . . . A-4 . . . D-5 . . . . .", "C-5 . . . . . . . B-4 . A-4 . . . . .",
        "A-4 . . . C-5 . . . F-5 . . . E-5 . . .", "E-5 . . . . . . . . . . . ^ . . ."},
       32);
  b.Echo(kLeadChannel, kEchoChannel, 3, 12);
  return p;
}

// The break gathers: a half-time kick, hats, and a riser at the end.
Pattern BreakRise() {
  Pattern p{};
  PatternBuilder b(p);
  Pads(b, kBreakTwo, 28);
  Arpeggio(b, kBreakTwo, "02120313", 2, 18);
  Bass(b, kBreakTwo, "R.......R.......", 34);
  for (int bar = 0; bar < 4; ++bar) Drums(b, bar, "X.........x.....", kNoSnare, kOffbeatHats);
  b.Note(60, kHatChannel, "C-4", kOpenHat, 26);
  Lead(b, kLeadChannel,
       {"D-5 . . . F-5 . . . A-5 . . . G-5 . F-5 .", "E-5 . . . . . C-5 . . . E-5 . A-4 . . .",
        "D-5 . . . . . F-5 . . . D-5 . A#4 . . .", "B-4 . . . . . . . G#4 . . . . . ^ ."},
       38);
  b.Echo(kLeadChannel, kEchoChannel, 3, 14);
  WindRiser(b, 48, 16, 10, 40);
  return p;
}

// Back to speed with a snare roll into the return. The cymbal on row 0 also
// takes the fx channel over from the break's riser.
Pattern rebuild() {
  Pattern p = BuildPulse();
  PatternBuilder b(p);
  b.Effect(0, kKickChannel, 'A', 6);
  for (int row = 48; row < 64; ++row) b.At(row, kSnareChannel) = Cell{};
  SnareRoll(b, 48, 16, 18, 58);
  WindRiser(b, 48, 16, 12, 42);
  return p;
}

// The return lifts the tempo and hits the pads at full level.
Pattern return_drop() {
  Pattern p = ThemeWithEcho(ThemeAMelody, kVerse, true, true);
  PatternBuilder b(p);
  b.Effect(0, kSnareChannel, 'T', 132);
  return p;
}

// Everything thins out bar by bar and fades; the order list then loops.
Pattern Outro() {
  Pattern p{};
  PatternBuilder b(p);
  Pads(b, kVerse, 30);
  for (int row = 49; row < 56; ++row) {
    b.Effect(row, kPadLowChannel, 'D', VolumeDown(1));
    b.Effect(row, kPadHighChannel, 'D', VolumeDown(1));
  }
  Drums(b, 0, kFourKick, kBackbeat, kSixteenthHats);
  Drums(b, 1, kFourKick, kNoSnare, kOffbeatHats);
  Drums(b, 2, "X.......X.......", kNoSnare, kNoSnare);
  Bass(b, kVerse, "R.......R.......", 40);
  b.Cut(48, kBassChannel);
  Arpeggio(b, kVerse, "01213121", 2, 20);
  for (int row = 48; row < 64; row += 2) b.Volume(row, kArpChannel, 20 - (row - 48));
  b.Note(0, kLeadChannel, "A-4", kLead, 40);
  for (int row = 1; row < 16; ++row) b.Effect(row, kLeadChannel, 'D', VolumeFineDown(2));
  b.Cut(16, kLeadChannel);
  b.Echo(kLeadChannel, kEchoChannel, 3, 14);
  b.Effect(63, kKickChannel, 'B', 0);
  return p;
}

}  // namespace

Module ComposeSong() {
  Module m;
  m.title = "Sykkiva Valo";
  m.initial_speed = 6;
  m.initial_tempo = 125;
  m.samples = MakeInstruments();
  // Left/right hardware channels for other players, plus our pan table.
  m.channels = {{
      {0, 7},    // kick
      {8, 8},    // snare
      {9, 10},   // hats
      {1, 7},    // bass
      {2, 3},    // pad low
      {10, 12},  // pad high
      {3, 6},    // lead
      {11, 10},  // echo and harmony
      {4, 4},    // pluck (moves with S8x)
      {12, 9},   // cymbal and wind
  }};
  // Form: intro (0-1), build (2-3, the roll breaks into the theme), theme
  // (4-7), a slower break at speed 8 (8-9), rebuild (10), return at a lifted
  // tempo (11-14) and an outro (15) that jumps back to the start.
  m.patterns = {
      IntroDawn(),
      IntroStir(),
      BuildPulse(),
      BuildRoll(),
      ThemeWithEcho(ThemeAMelody, kVerse, true),
      ThemeWithEcho(ThemeBMelody, kTurn, false),
      ThemeWithHarmony(ThemeA2Melody, kVerse),
      TurnIntoBreak(),
      BreakHush(),
      BreakRise(),
      rebuild(),
      return_drop(),
      ThemeWithEcho(ThemeBMelody, kTurn, false),
      ThemeWithHarmony(ThemeA2Melody, kVerse),
      ThemeWithEcho(ThemeB2Melody, kTurn, false),
      Outro(),
  };
  for (uint8_t i = 0; i < m.patterns.size(); ++i) m.orders.push_back(i);
  return m;
}

std::vector<uint8_t> ComposeMusiikki() { return WriteS3m(ComposeSong()); }

}  // namespace composer
