#pragma once
// The song as the composer builds it, before it is packed into S3M bytes.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace composer {

constexpr int kRows = 64;
constexpr int kChannels = 10;

constexpr uint8_t kNoNote = 255;
constexpr uint8_t kNoteCut = 254;

struct Cell {
  uint8_t note = kNoNote;
  uint8_t instrument = 0;  // 1-based; 0 keeps the channel's instrument
  int8_t volume = -1;      // 0..64, or -1 for none
  uint8_t command = 0;     // 1 = A ... 26 = Z, 0 for none
  uint8_t info = 0;
};

using Pattern = std::array<std::array<Cell, kChannels>, kRows>;

struct Sample {
  std::string name;       // at most 27 characters
  std::string file_name;  // DOS 8.3 name
  std::vector<int8_t> pcm;
  bool looped = false;
  uint32_t loop_begin = 0;
  uint32_t loop_end = 0;
  uint8_t volume = 64;
  uint32_t c2spd = 8363;
};

struct ChannelSetup {
  uint8_t setting;  // 0..7 left, 8..15 right
  uint8_t pan;      // 0 (left) .. 15 (right)
};

struct Module {
  std::string title;
  uint8_t initial_speed = 6;
  uint8_t initial_tempo = 125;
  uint8_t global_volume = 64;
  uint8_t master_volume = 0x30;  // the writer adds the stereo bit
  std::vector<uint8_t> orders;   // pattern numbers; the writer appends the end marker
  std::vector<Sample> samples;
  std::vector<Pattern> patterns;
  std::array<ChannelSetup, kChannels> channels{};
};

}  // namespace composer
