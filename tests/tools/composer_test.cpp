// Checks the composer's song by reading the written bytes back with a small
// reader of its own, so the tests do not trust the writer's data model.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "composer/song.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Words are stored low byte first, so bytes 0x20 0x13 read as 0x1320. at() throws past the end, so
// a truncated song fails the test.
uint32_t U16(const Bytes& b, size_t at) { return b.at(at) | (b.at(at + 1) << 8); }
uint32_t U32(const Bytes& b, size_t at) { return U16(b, at) | (U16(b, at + 2) << 16); }

// One decoded cell. The defaults mark a field that was absent from the packed data; volume uses -1
// because 0 is a real volume.
struct Entry {
  int channel;
  int note = 255;
  int instrument = 0;
  int volume = -1;
  int command = 0;
  int info = 0;
};

struct Song {
  Bytes bytes;
  uint32_t orders = 0, instruments = 0, patterns = 0;
  std::vector<uint8_t> order_list;
  std::vector<size_t> instrument_at, pattern_at;
  std::vector<std::vector<std::vector<Entry>>> rows;  // pattern -> row -> entries
  std::vector<size_t> pattern_end;                    // offset just past the 64th row
};

// Follows the S3M layout: a 96-byte header, the order list, then two tables of 16-bit pointers in
// 16-byte units, so a stored 0x0012 means offset 0x120. The offset runs on through all three
// lists, so they must be read in this order.
Song read_song(const Bytes& bytes) {
  Song s;
  s.bytes = bytes;
  s.orders = U16(bytes, 32);
  s.instruments = U16(bytes, 34);
  s.patterns = U16(bytes, 36);
  size_t at = 96;
  for (uint32_t i = 0; i < s.orders; ++i) s.order_list.push_back(bytes.at(at++));
  for (uint32_t i = 0; i < s.instruments; ++i, at += 2) s.instrument_at.push_back(U16(bytes, at) * 16);
  for (uint32_t i = 0; i < s.patterns; ++i, at += 2) s.pattern_at.push_back(U16(bytes, at) * 16);
  for (size_t start : s.pattern_at) {
    // Skips the pattern's length word, which PatternLengthsCountTheirBytes compares with the place
    // where decoding ends.
    size_t p = start + 2;
    std::vector<std::vector<Entry>> rows;
    for (int row = 0; row < 64; ++row) {
      std::vector<Entry> entries;
      // A zero flag byte ends the row. Otherwise the low five bits give the channel and the top
      // three say which fields follow: 0x63 is channel 3 with note, instrument and volume, four
      // bytes with the flag itself. Each announced byte must be consumed, or later flags are read
      // from the wrong place.
      for (uint8_t flag = bytes.at(p++); flag != 0; flag = bytes.at(p++)) {
        Entry e{flag & 0x1F};
        if (flag & 0x20) {
          e.note = bytes.at(p++);
          e.instrument = bytes.at(p++);
        }
        if (flag & 0x40) e.volume = bytes.at(p++);
        if (flag & 0x80) {
          e.command = bytes.at(p++);
          e.info = bytes.at(p++);
        }
        entries.push_back(e);
      }
      rows.push_back(entries);
    }
    s.rows.push_back(rows);
    s.pattern_end.push_back(p);
  }
  return s;
}

// Composed and decoded once, on first use, then shared read-only by the tests.
const Song& song() {
  static const Song s = read_song(composer::ComposeMusiikki());
  return s;
}

// Needs a non-zero command, since 1 stands for A. S commands carry their kind in the high half of
// info, so S with info 0x83 becomes S8.
std::string command_name(const Entry& e) {
  std::string name(1, static_cast<char>('A' + e.command - 1));
  if (name == "S") name += "0123456789ABCDEF"[e.info >> 4];
  return name;
}

struct SampleView {
  uint32_t length, loop_begin, loop_end, flags, c2spd, data_at;
};

// The index counts from 0, while cells number instruments from 1. The data pointer is split: byte
// 13 holds its top eight bits and the word at 14 the low sixteen, so 1 and 0x0002 give 0x10002 *
// 16 = 0x100020.
SampleView sample(const Song& s, size_t index) {
  const size_t at = s.instrument_at.at(index);
  const Bytes& b = s.bytes;
  return {U32(b, at + 16), U32(b, at + 20), U32(b, at + 24),
          b.at(at + 31),   U32(b, at + 32), ((static_cast<uint32_t>(b.at(at + 13)) << 16) + U16(b, at + 14)) * 16};
}

TEST(Composer, WritesTheSameBytesEveryTime) {
  const Bytes first = composer::ComposeMusiikki();
  const Bytes second = composer::ComposeMusiikki();
  ASSERT_GT(first.size(), 1000u);
  EXPECT_EQ(first, second);
}

TEST(Composer, BuildWroteTheSameFile) {
  std::ifstream in(BEATFLASH_BINARY_DIR "/assets/musiikki.s3m", std::ios::binary);
  ASSERT_TRUE(in) << "the build should have written assets/musiikki.s3m";
  const Bytes on_disk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(on_disk, song().bytes);
}

TEST(Composer, HeaderDescribesAStereoS3M) {
  const Song& s = song();
  const Bytes& b = s.bytes;
  EXPECT_EQ(b[28], 0x1A);
  EXPECT_EQ(b[29], 16);
  EXPECT_EQ(std::string(b.begin() + 44, b.begin() + 48), "SCRM");
  EXPECT_EQ(U16(b, 40), 0x1320u);
  EXPECT_EQ(U16(b, 42), 2u);
  EXPECT_EQ(b[48], 64);
  EXPECT_GE(b[50], 32);
  EXPECT_NE(b[49], 0);
  EXPECT_TRUE(b[51] & 0x80) << "stereo bit";
  EXPECT_EQ(b[53], 252);
  EXPECT_NE(std::find(b.begin(), b.begin() + 28, 0), b.begin() + 28) << "title must be zero-terminated";
  EXPECT_EQ(s.orders % 2, 0u);
  EXPECT_LE(s.patterns, 100u);
  EXPECT_GE(s.instruments, 6u);
  for (uint8_t order : s.order_list) {
    EXPECT_TRUE(order < s.patterns || order == 254 || order == 255) << int(order);
  }
  EXPECT_EQ(s.order_list.back(), 255);
}

TEST(Composer, EnablesExactlyTheChannelsItUses) {
  const Song& s = song();
  std::set<int> used;
  for (const auto& pattern : s.rows)
    for (const auto& row : pattern)
      for (const Entry& e : row) used.insert(e.channel);
  // The pan table follows the pattern pointers: 10 orders, 6 instruments and 8 patterns would put
  // it at 96 + 10 + 12 + 16 = 134.
  const size_t pan_table = 96 + s.orders + 2 * s.instruments + 2 * s.patterns;
  int left = 0, right = 0;
  for (int ch = 0; ch < 32; ++ch) {
    const uint8_t setting = s.bytes[64 + static_cast<size_t>(ch)];
    // Works in both directions: a used channel must be enabled, and an enabled one must be used
    // somewhere.
    EXPECT_EQ(setting != 255, used.count(ch) == 1) << "channel " << ch;
    if (setting < 8) ++left;
    if (setting >= 8 && setting < 16) ++right;
    EXPECT_TRUE(s.bytes[pan_table + static_cast<size_t>(ch)] & 0x20) << "pan entry " << ch;
  }
  EXPECT_GT(left, 0);
  EXPECT_GT(right, 0);
  EXPECT_LE(used.size(), 10u) << "the card has 18 voices; leave room for fades";
}

TEST(Composer, PatternLengthsCountTheirBytes) {
  const Song& s = song();
  for (size_t i = 0; i < s.patterns; ++i) {
    EXPECT_EQ(s.pattern_at[i] % 16, 0u);
    // The length counts its own two bytes, so a pattern of 64 empty rows has length 66.
    EXPECT_EQ(s.pattern_at[i] + U16(s.bytes, s.pattern_at[i]), s.pattern_end[i]) << "pattern " << i;
  }
}

TEST(Composer, CellsHoldValidValues) {
  const Song& s = song();
  for (const auto& pattern : s.rows) {
    for (const auto& row : pattern) {
      for (const Entry& e : row) {
        // The high half of a note is the octave and the low half the semitone, 0 to 11. 254 and
        // 255 are cut and empty, not pitches.
        if (e.note < 254) {
          EXPECT_LT(e.note & 0x0F, 12);
        }
        EXPECT_LE(e.instrument, static_cast<int>(s.instruments));
        EXPECT_LE(e.volume, 64);
        if (e.command != 0) {
          EXPECT_LE(e.command, 26);
        }
      }
    }
  }
}

// Walks the order list the way a player would (speed, tempo, breaks, jumps)
// and returns the playing time in seconds; also checks timing commands.
double play_through(const Song& s, std::set<std::string>& played_commands) {
  int speed = s.bytes[49];
  int tempo = s.bytes[50];
  double seconds = 0;
  std::set<size_t> visited;
  size_t order = 0;
  int start_row = 0;
  // An order seen before ends the walk, so a song that jumps back to repeat itself is timed for
  // one pass only.
  while (order < s.order_list.size() && s.order_list[order] != 255 && visited.insert(order).second) {
    if (s.order_list[order] == 254) {
      ++order;
      continue;
    }
    const auto& pattern = s.rows.at(s.order_list[order]);
    size_t next_order = order + 1;
    int next_row = 0;
    for (int row = start_row; row < 64; ++row) {
      bool leave = false;
      for (const Entry& e : pattern[static_cast<size_t>(row)]) {
        if (e.command == 0) continue;
        played_commands.insert(command_name(e));
        const char letter = static_cast<char>('A' + e.command - 1);
        if (letter == 'A') {
          EXPECT_GT(e.info, 0);
          speed = e.info;
        }
        if (letter == 'T') {
          EXPECT_GE(e.info, 32);
          tempo = e.info;
        }
        if (letter == 'C') {
          EXPECT_LT(e.info, 64);
          next_row = e.info;
          leave = true;
        }
        if (letter == 'B') {
          next_order = static_cast<size_t>(e.info);
          leave = true;
        }
      }
      // A second pass, because a speed command on a later channel of the same row also governs the
      // cut. Ticks count from 0, so at speed 3 a cut at tick 3 would never come.
      for (const Entry& e : pattern[static_cast<size_t>(row)]) {
        if (e.command != 0 && command_name(e) == "SC") {
          EXPECT_LT(e.info & 0x0F, speed) << "note cut after the row ends";
        }
      }
      // Speed 6 at tempo 125 gives 0.12 s a row. The time is added after the row's commands, so a
      // new speed counts at once, and before leaving, so a row with a break or jump still plays in
      // full.
      seconds += speed * 2.5 / tempo;
      if (leave) break;
    }
    order = next_order;
    start_row = next_row;
  }
  return seconds;
}

TEST(Composer, PlaysForAboutTwoMinutesUsingEveryCommand) {
  std::set<std::string> played;
  const double seconds = play_through(song(), played);
  EXPECT_GT(seconds, 110.0);
  EXPECT_LT(seconds, 135.0);
  const std::set<std::string> wanted = {"A", "B", "C", "D", "E", "F", "O", "Q", "S8", "SC", "T"};
  EXPECT_EQ(played, wanted);
}

TEST(Composer, SamplesFitThePlayer) {
  const Song& s = song();
  std::set<uint32_t> rates;
  int loops = 0, one_shots = 0;
  for (size_t i = 0; i < s.instruments; ++i) {
    const SampleView v = sample(s, i);
    EXPECT_EQ(s.bytes[s.instrument_at[i]], 1);
    EXPECT_EQ(std::string(s.bytes.begin() + static_cast<long>(s.instrument_at[i]) + 76,
                          s.bytes.begin() + static_cast<long>(s.instrument_at[i]) + 80),
              "SCRS");
    EXPECT_GT(v.length, 256u);
    EXPECT_LE(v.length, 65528u);
    EXPECT_EQ(v.data_at % 16, 0u);
    EXPECT_LE(v.data_at + v.length, s.bytes.size());
    EXPECT_EQ(v.flags & ~1u, 0u) << "8-bit mono only";
    rates.insert(v.c2spd);
    if (v.flags & 1) {
      ++loops;
      // LoopsSurviveTheFourByteShift reads from loop_begin - 4, and a smaller value would wrap
      // that unsigned offset.
      EXPECT_GE(v.loop_begin, 4u);
      EXPECT_LT(v.loop_begin, v.loop_end);
      EXPECT_LE(v.loop_end, v.length);
    } else {
      ++one_shots;
    }
  }
  EXPECT_GE(loops, 2);
  EXPECT_GE(one_shots, 2);
  EXPECT_GE(rates.size(), 3u);
}

// The player plays each loop 4 bytes earlier than stored; both windows must
// hold the same repeating wave and wrap without a jump.
TEST(Composer, LoopsSurviveTheFourByteShift) {
  const Song& s = song();
  for (size_t i = 0; i < s.instruments; ++i) {
    const SampleView v = sample(s, i);
    if (!(v.flags & 1)) continue;
    const auto at = [&](uint32_t k) { return static_cast<int>(s.bytes.at(v.data_at + k)) - 128; };
    for (uint32_t k = 0; k < 4; ++k) {
      // For a loop from 100 to 200, bytes 96 to 99 must equal 196 to 199; the shifted window then
      // holds the same cycle, only rotated.
      EXPECT_EQ(at(v.loop_begin - 4 + k), at(v.loop_end - 4 + k)) << "sample " << i + 1 << " byte " << k;
    }
    for (uint32_t shift : {0u, 4u}) {
      const uint32_t begin = v.loop_begin - shift, end = v.loop_end - shift;
      // The seam from the last byte back to the first may be no steeper than the steepest step
      // inside the window, so the allowance follows each wave's own shape.
      int largest_step = 0;
      for (uint32_t k = begin; k + 1 < end; ++k) largest_step = std::max(largest_step, std::abs(at(k + 1) - at(k)));
      EXPECT_LE(std::abs(at(begin) - at(end - 1)), largest_step) << "sample " << i + 1 << " shift " << shift;
    }
  }
}

// Notes on looped (pitched) samples: the card's step per output sample stays
// where the waves are clean, using the player's period formula.
TEST(Composer, PitchedNotesStayInACleanRange) {
  const Song& s = song();
  static const int kPeriods[12] = {1712, 1616, 1524, 1440, 1356, 1280, 1208, 1140, 1076, 1016, 960, 907};
  int checked = 0;
  for (const auto& pattern : s.rows) {
    // Cells may omit the instrument, so the channel's last one is remembered. The memory starts
    // afresh in each pattern, and notes before a channel's first instrument there are skipped.
    std::map<int, int> instrument;
    for (const auto& row : pattern) {
      for (const Entry& e : row) {
        if (e.instrument) instrument[e.channel] = e.instrument;
        if (e.note >= 254 || !instrument.count(e.channel)) continue;
        const SampleView v = sample(s, static_cast<size_t>(instrument[e.channel] - 1));
        // Note 0x40 at c2spd 8363 gives 1712 * 16 >> 4 = 1712, hence a step of about 0.24.
        // Multiplying before dividing keeps the integer result precise.
        const long period = static_cast<long>((kPeriods[e.note & 15] * 16) >> (e.note >> 4)) * 8363 / v.c2spd;
        ASSERT_GT(period, 0);
        const double step = (427536.0 / static_cast<double>(period)) / 1024.0;
        EXPECT_LT(step, 2.0) << "note 0x" << std::hex << e.note;
        EXPECT_GT(step, 0.05) << "note 0x" << std::hex << e.note;
        ++checked;
      }
    }
  }
  // Keeps the test from passing because nearly all notes were skipped.
  EXPECT_GT(checked, 500);
}

}  // namespace
