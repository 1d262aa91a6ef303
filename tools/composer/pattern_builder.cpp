/*
 * Turns short text into cells of a pattern that the builder edits in place through a reference.
 * Melody, Rhythm and Echo step through rows and hand each hit to Note or Cut, which reach the cell
 * through the bounds check in At. Rests write nothing, so layers can share a channel, and a later
 * write replaces an earlier one. Echo reads cells already written, so its source channel must be
 * filled first.
 */
#include "composer/pattern_builder.h"

#include <stdexcept>
#include <string>

namespace composer {

uint8_t ParseNote(std::string_view token) {
  // A letter's position is its semitone: C is 0, E is 4, F is 5, B is 11. The spaces stand for the
  // sharps, which is why a space token must be rejected separately below.
  static constexpr std::string_view kLetters = "C D EF G A B";
  if (token.size() < 2 || token.size() > 3) {
    throw std::invalid_argument("bad note: " + std::string(token));
  }
  const size_t letter = kLetters.find(token[0]);
  if (letter == std::string_view::npos || token[0] == ' ') {
    throw std::invalid_argument("bad note letter: " + std::string(token));
  }
  int semitone = static_cast<int>(letter);
  if (token.size() == 3) {
    if (token[1] == '#') {
      ++semitone;
    } else if (token[1] != '-') {
      throw std::invalid_argument("bad accidental: " + std::string(token));
    }
  }
  const char octave = token.back();
  // The semitone test catches B#, which would reach 12. A valid "C#4" packs to 0x41.
  if (octave < '0' || octave > '7' || semitone > 11) {
    throw std::invalid_argument("bad octave: " + std::string(token));
  }
  return static_cast<uint8_t>(((octave - '0') << 4) | semitone);
}

uint8_t Transpose(uint8_t note, int semitones) {
  // Works on a plain semitone count so octaves carry: 0x4B (B-4) up one is 60, which repacks to
  // 0x50. The empty and cut markers are not pitches and must be filtered out by the caller.
  const int absolute = (note >> 4) * 12 + (note & 0x0F) + semitones;
  if (absolute < 0 || absolute >= 8 * 12) {
    throw std::out_of_range("transposed note out of range");
  }
  return static_cast<uint8_t>(((absolute / 12) << 4) | (absolute % 12));
}

Cell& PatternBuilder::At(int row, int channel) {
  if (row < 0 || row >= kRows || channel < 0 || channel >= kChannels) {
    throw std::out_of_range("cell outside the pattern");
  }
  return pattern_[static_cast<size_t>(row)][static_cast<size_t>(channel)];
}

void PatternBuilder::Note(int row, int channel, uint8_t note, uint8_t instrument, int volume) {
  Cell& c = At(row, channel);
  c.note = note;
  c.instrument = instrument;
  // A negative volume keeps whatever volume the cell already had; the effect is untouched either
  // way.
  if (volume >= 0) c.volume = static_cast<int8_t>(volume);
}

void PatternBuilder::Cut(int row, int channel) {
  Cell& c = At(row, channel);
  c.note = kNoteCut;
  c.instrument = 0;
}

void PatternBuilder::Volume(int row, int channel, int volume) {
  if (volume < 0 || volume > 64) {
    throw std::out_of_range("volume outside 0..64");
  }
  At(row, channel).volume = static_cast<int8_t>(volume);
}

void PatternBuilder::Effect(int row, int channel, char command, uint8_t info) {
  if (command < 'A' || command > 'Z') {
    throw std::invalid_argument("effect letter outside A..Z");
  }
  Cell& c = At(row, channel);
  c.command = static_cast<uint8_t>(command - 'A' + 1);
  c.info = info;
}

void PatternBuilder::Melody(int channel, int row, uint8_t instrument, std::string_view tokens, int volume) {
  size_t pos = 0;
  while (pos < tokens.size()) {
    // Runs of spaces count as one separator, while each token, rests included, moves one row on:
    // "C-4 . ^" from row 8 plays at 8 and cuts at 10.
    const size_t start = tokens.find_first_not_of(' ', pos);
    if (start == std::string_view::npos) break;
    size_t end = tokens.find(' ', start);
    if (end == std::string_view::npos) end = tokens.size();
    const std::string_view token = tokens.substr(start, end - start);
    if (token == "^") {
      Cut(row, channel);
    } else if (token != ".") {
      Note(row, channel, ParseNote(token), instrument, volume);
    }
    ++row;
    pos = end;
  }
}

void PatternBuilder::Rhythm(int channel, int row, uint8_t instrument, std::string_view hits, int accent, int normal) {
  static const uint8_t kDrumNote = ParseNote("C-4");  // drums play at their own rate
  for (char hit : hits) {
    if (hit == 'X') Note(row, channel, kDrumNote, instrument, accent);
    if (hit == 'x') Note(row, channel, kDrumNote, instrument, normal);
    ++row;
  }
}

void PatternBuilder::Echo(int from, int to, int delay, int volume) {
  // Echoes that would land past the last row are dropped; with delay 3 the last source row is 60.
  // The source's own volume and effect are not copied.
  for (int row = 0; row + delay < kRows; ++row) {
    const Cell& source = At(row, from);
    if (source.note == kNoNote) continue;
    if (source.note == kNoteCut) {
      Cut(row + delay, to);
    } else {
      Note(row + delay, to, source.note, source.instrument, volume);
    }
  }
}

}  // namespace composer
