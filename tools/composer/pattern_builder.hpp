#pragma once
// Small helpers that write notes and effects into a pattern from short text,
// so the song reads like a tracker screen: one token or character per row.

#include <cstdint>
#include <string_view>

#include "composer/module.hpp"

namespace composer {

// "C-4", "C#4" or "C4" to the S3M note byte (octave high nibble, semitone low).
uint8_t parse_note(std::string_view token);
uint8_t transpose(uint8_t note, int semitones);

class PatternBuilder {
public:
    explicit PatternBuilder(Pattern& pattern) : pattern_(pattern) {}

    void note(int row, int channel, uint8_t note, uint8_t instrument, int volume = -1);
    void note(int row, int channel, std::string_view name, uint8_t instrument, int volume = -1) {
        note(row, channel, parse_note(name), instrument, volume);
    }
    void cut(int row, int channel);
    void volume(int row, int channel, int volume);
    // command is the effect letter 'A'..'Z'.
    void effect(int row, int channel, char command, uint8_t info);

    // Whitespace-separated tokens from `row` on, one per row: "." rest,
    // "^" note cut, or a note name.
    void melody(int channel, int row, uint8_t instrument, std::string_view tokens, int volume = -1);

    // One character per row from `row` on: 'X' hit at `accent`, 'x' hit at
    // `normal`, anything else rests.
    void rhythm(int channel, int row, uint8_t instrument, std::string_view hits, int accent, int normal);

    // Copies the notes of `from` onto `to`, `delay` rows later and at
    // `volume`, to fake a tape echo on another channel.
    void echo(int from, int to, int delay, int volume);

    Cell& at(int row, int channel);

private:
    Pattern& pattern_;
};

}  // namespace composer
