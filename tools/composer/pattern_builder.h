#pragma once
// Small helpers that write notes and effects into a pattern from short text,
// so the song reads like a tracker screen: one token or character per row.

#include <cstdint>
#include <string_view>

#include "composer/module.h"

namespace composer {

// "C-4", "C#4" or "C4" to the S3M note byte (octave high nibble, semitone low).
uint8_t ParseNote(std::string_view token);
uint8_t Transpose(uint8_t note, int semitones);

class PatternBuilder {
 public:
  explicit PatternBuilder(Pattern& pattern) : pattern_(pattern) {}

  void Note(int row, int channel, uint8_t note, uint8_t instrument, int volume = -1);
  void Note(int row, int channel, std::string_view name, uint8_t instrument, int volume = -1) {
    Note(row, channel, ParseNote(name), instrument, volume);
  }
  void Cut(int row, int channel);
  void Volume(int row, int channel, int volume);
  // command is the effect letter 'A'..'Z'.
  void Effect(int row, int channel, char command, uint8_t info);

  // Whitespace-separated tokens from `row` on, one per row: "." rest,
  // "^" note cut, or a note name.
  void Melody(int channel, int row, uint8_t instrument, std::string_view tokens, int volume = -1);

  // One character per row from `row` on: 'X' hit at `accent`, 'x' hit at
  // `normal`, anything else rests.
  void Rhythm(int channel, int row, uint8_t instrument, std::string_view hits, int accent, int normal);

  // Copies the notes of `from` onto `to`, `delay` rows later and at
  // `volume`, to fake a tape echo on another channel.
  void Echo(int from, int to, int delay, int volume);

  Cell& At(int row, int channel);

 private:
  Pattern& pattern_;
};

}  // namespace composer
