/*
 * Writes the parts of a song into a PatternBuilder from chords and short text figures. The chord
 * parts cover four bars from row 0, Drums works from the start of the bar it is given, and Lead
 * lays its bars one after another. HarmonyBelow takes its notes from the cells already on the lead
 * channel, so the melody must be written there first.
 */
#include "composer/band.h"

#include <stdexcept>
#include <string>

#include "composer/instruments.h"

namespace composer {

const Chord kAMinor{"A-2", "C-4", "E-4", {"A-4", "C-5", "E-5", "A-5"}};
const Chord kFMajor{"F-2", "C-4", "F-4", {"F-4", "A-4", "C-5", "F-5"}};
const Chord kCMajor{"C-3", "E-4", "G-4", {"G-4", "C-5", "E-5", "G-5"}};
const Chord kGMajor{"G-2", "D-4", "G-4", {"G-4", "B-4", "D-5", "G-5"}};
const Chord kEMajor{"E-2", "E-4", "G#4", {"E-4", "G#4", "B-4", "E-5"}};
const Chord kDMinor{"D-3", "D-4", "F-4", {"D-4", "F-4", "A-4", "D-5"}};
const Chord kBFlatMajor{"A#2", "D-4", "F-4", {"F-4", "A#4", "D-5", "F-5"}};

void Pads(PatternBuilder& b, const Progression& chords, int volume, bool skip_swell) {
  for (int bar = 0; bar < 4; ++bar) {
    const int row = bar * kBarRows;
    b.Note(row, kPadLowChannel, chords[bar].pad_low, kPad, volume);
    b.Note(row, kPadHighChannel, chords[bar].pad_high, kPad, volume);
    if (skip_swell) {
      // 0x20 * 256 bytes is where the pad's loop (its full level) begins.
      b.Effect(row, kPadLowChannel, 'O', 0x20);
      b.Effect(row, kPadHighChannel, 'O', 0x20);
    }
  }
}

// R is the root, O the octave above it, and ^ a cut alone; lower case adds a cut at tick 3 to the
// note. Other characters write nothing. A short groove leaves the rest of the bar untouched, and
// characters past the bar are ignored.
void Bass(PatternBuilder& b, const Progression& chords, std::string_view groove, int volume) {
  for (int bar = 0; bar < 4; ++bar) {
    const uint8_t root = ParseNote(chords[bar].bass);
    for (int i = 0; i < kBarRows && i < static_cast<int>(groove.size()); ++i) {
      const int row = bar * kBarRows + i;
      const char c = groove[static_cast<size_t>(i)];
      if (c == 'R' || c == 'r') b.Note(row, kBassChannel, root, kBass, volume);
      if (c == 'O' || c == 'o') b.Note(row, kBassChannel, Transpose(root, 12), kBass, volume);
      if (c == 'r' || c == 'o') b.Effect(row, kBassChannel, 'S', CutAt(3));
      if (c == '^') b.Cut(row, kBassChannel);
    }
  }
}

void Arpeggio(PatternBuilder& b, const Progression& chords, std::string_view figure, int step, int volume) {
  int count = 0;
  for (int bar = 0; bar < 4; ++bar) {
    for (int i = 0; i * step < kBarRows; ++i) {
      // The figure starts again in each bar, because i does. It must not be empty, as its size is
      // the divisor, and step must be above 0 or the loop never ends.
      const char digit = figure[static_cast<size_t>(i) % figure.size()];
      if (digit < '0' || digit > '3') continue;
      const int row = bar * kBarRows + i * step;
      b.Note(row, kArpChannel, chords[bar].arp[static_cast<size_t>(digit - '0')], kPluck, volume);
      // count runs over sounding notes only, so the two pan positions still alternate across rests
      // and bar lines.
      b.Effect(row, kArpChannel, 'S', PanTo(count % 2 == 0 ? 3 : 12));
      ++count;
    }
  }
}

void Drums(PatternBuilder& b, int bar, std::string_view kick, std::string_view snare, std::string_view hat) {
  const int row = bar * kBarRows;
  b.Rhythm(kKickChannel, row, kKick, kick, 60, 50);
  b.Rhythm(kSnareChannel, row, kSnare, snare, 50, 30);
  b.Rhythm(kHatChannel, row, kClosedHat, hat, 30, 18);
  for (size_t i = 0; i < hat.size(); ++i) {
    if (hat[i] == 'O') b.Note(row + static_cast<int>(i), kHatChannel, "C-4", kOpenHat, 24);
  }
}

void Lead(PatternBuilder& b, int channel, std::initializer_list<std::string_view> bars, int volume) {
  int row = 0;
  for (std::string_view bar : bars) {
    int tokens = 0;
    bool in_token = false;
    for (char c : bar) {
      if (c != ' ' && !in_token) ++tokens;
      in_token = c != ' ';
    }
    // A bar with a missing or extra token is refused before it is written, but the bars ahead of
    // it are already in the builder.
    if (tokens != kBarRows) {
      throw std::invalid_argument("melody bar needs 16 tokens: " + std::string(bar));
    }
    b.Melody(channel, row, kLead, bar, volume);
    row += kBarRows;
  }
}

void HarmonyBelow(PatternBuilder& b, int volume) {
  // A natural minor, as semitones above C; G# counts as G.
  static constexpr int kScale[] = {0, 2, 4, 5, 7, 9, 11};
  for (int row = 0; row < kRows; ++row) {
    const Cell& source = b.At(row, kLeadChannel);
    if (source.note == kNoteCut) b.Cut(row, kEchoChannel);
    if (source.note >= kNoteCut) continue;
    const int semitone = (source.note & 0x0F) == 8 ? 7 : (source.note & 0x0F);
    int degree = 0;
    while (degree < 7 && kScale[degree] != semitone) ++degree;
    if (degree == 7) throw std::invalid_argument("harmony needs notes of the A minor scale");
    // C has degree 0, so below is 5, an A: 9 - 0 points upward, 12 comes off, and the shift is -3.
    // G# is looked up as G, giving 4 - 7 = -3 to E, and the extra -1 makes up for the lowered
    // start.
    const int below = (degree + 5) % 7;  // two scale steps down
    int shift = kScale[below] - semitone;
    if (shift >= 0) shift -= 12;
    b.Note(row, kEchoChannel, Transpose(source.note, shift + ((source.note & 0x0F) == 8 ? -1 : 0)), kLead, volume);
  }
}

}  // namespace composer
