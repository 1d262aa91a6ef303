#pragma once
// The band: how each channel plays a bar of a given chord. A pattern is four
// bars of 16 rows (a row is a sixteenth note).

#include <array>
#include <initializer_list>
#include <string_view>

#include "composer/pattern_builder.h"

namespace composer {

enum Channel : int {
  kKickChannel = 0,
  kSnareChannel,
  kHatChannel,
  kBassChannel,
  kPadLowChannel,
  kPadHighChannel,
  kLeadChannel,
  kEchoChannel,
  kArpChannel,
  kFxChannel,
};

constexpr int kBarRows = 16;

struct Chord {
  std::string_view bass;
  std::string_view pad_low;
  std::string_view pad_high;
  std::array<std::string_view, 4> arp;  // root, third, fifth, top
};

using Progression = std::array<Chord, 4>;

// Chords of the song (key of A minor).
extern const Chord kAMinor, kFMajor, kCMajor, kGMajor, kEMajor, kDMinor, kBFlatMajor;

// Info bytes for D (volume slides), S8x and SCx.
constexpr uint8_t VolumeFineUp(int x) { return static_cast<uint8_t>((x << 4) | 0x0F); }
constexpr uint8_t VolumeFineDown(int x) { return static_cast<uint8_t>(0xF0 | x); }
constexpr uint8_t VolumeUp(int x) { return static_cast<uint8_t>(x << 4); }
constexpr uint8_t VolumeDown(int x) { return static_cast<uint8_t>(x); }
constexpr uint8_t PanTo(int pan) { return static_cast<uint8_t>(0x80 | pan); }
constexpr uint8_t CutAt(int tick) { return static_cast<uint8_t>(0xC0 | tick); }

// Pad chord at the start of every bar on the two pad channels. With
// skip_swell the notes start at the sample's loop, past its slow swell.
void Pads(PatternBuilder& b, const Progression& chords, int volume, bool skip_swell = false);

// Bass: one character per row per bar. 'R' root, 'O' root an octave up,
// lower case the same but cut short after three ticks, '^' cut, else rest.
void Bass(PatternBuilder& b, const Progression& chords, std::string_view groove, int volume);

// Pluck arpeggio: `figure` holds chord-tone digits 0..3, one every `step`
// rows; notes bounce between left and right.
void Arpeggio(PatternBuilder& b, const Progression& chords, std::string_view figure, int step, int volume);

// Drum bar at `bar`: kick, snare and hat lines are one character per row
// ('X' accent, 'x' normal); in the hat line 'O' is an open hat.
void Drums(PatternBuilder& b, int bar, std::string_view kick, std::string_view snare, std::string_view hat);

// A melody given as four bars of 16 tokens each (checked).
void Lead(PatternBuilder& b, int channel, std::initializer_list<std::string_view> bars, int volume);

// Harmony a diatonic third below the lead, on the echo channel.
void HarmonyBelow(PatternBuilder& b, int volume);

}  // namespace composer
