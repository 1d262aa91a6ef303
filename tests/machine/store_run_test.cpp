// Runs of stores (rows, columns, word fills) against the same stores one by
// one: the same clock after every run, interrupts at the same moments, the
// same bytes in video memory, on plain storage and through the card's
// planar write path, across page ends and the end of the segment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/machine.h"
#include "platform/memory.h"
#include "platform/ports.h"

namespace {

using machine::Machine;

std::vector<machine::Time> g_ticks;
std::vector<uint64_t> g_seen;

uint64_t PictureHash(const machine::Frame& f) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (uint32_t p : f.pixels) h = (h ^ p) * 0x100000001b3ull;
  return h;
}

// A fast timer whose handler stamps the time, looks at the screen and stores
// into it, so a store moved across an interrupt shows.
void StampingTimer() {
  Machine& m = Machine::Current();
  g_ticks.push_back(m.now());
  g_seen.push_back(PictureHash(m.vga().ComposeNow()));
  PokeB(0xA000, static_cast<uint16_t>(g_ticks.size() * 7), 0xEE);
  m.Out8(0x20, 0x20);
}

class ComposingSink final : public machine::FrameSink {
 public:
  void OnFrame(const machine::Frame&) override {}
};

struct RunCase {
  const char* name;
  uint8_t mode;        // 0x13: plain storage; 0x12 with chain-4 off: the card's write path
  char kind;           // 'b' bytes, 'c' column, 'w' words, 'f' word fill
  uint16_t offset;
  uint16_t stride;     // for columns
  uint32_t count;
};

struct Outcome {
  machine::Time end = 0;
  std::vector<machine::Time> ticks;
  std::vector<uint64_t> seen;  // the screen at each interrupt
  std::vector<uint8_t> memory;  // every plane, as the card holds it
};

uint8_t ByteAt(uint32_t i) { return static_cast<uint8_t>(i * 37 + 11); }
uint16_t WordAt(uint32_t i) { return static_cast<uint16_t>(i * 2477 + 0x1234); }

Outcome Store(const RunCase& c, bool as_run) {
  Machine pc;
  ComposingSink sink;
  pc.vga().SetFrameSink(&sink);  // beam events at every row
  pc.bios().SetVideoMode(c.mode);
  if (c.mode == 0x12) {
    pc.Out8(0x3C4, 0x04);
    pc.Out8(0x3C5, 0x06);  // chain-4 off
    pc.Out8(0x3C4, 0x02);
    pc.Out8(0x3C5, 0x0F);  // all planes
  }
  g_ticks.clear();
  g_seen.clear();
  pc.SetVector(0x08, &StampingTimer);
  pc.Out8(0x43, 0x34);
  pc.Out8(0x40, 0x90);  // 400 counts: an interrupt every ~335 us
  pc.Out8(0x40, 0x01);
  std::vector<uint8_t> bytes(c.count);
  std::vector<uint16_t> words(c.count);
  for (uint32_t i = 0; i < c.count; ++i) {
    bytes[i] = ByteAt(i);
    words[i] = WordAt(i);
  }
  for (int repeat = 0; repeat < 40; ++repeat) {
    if (as_run) {
      switch (c.kind) {
        case 'b': PokeRunB(0xA000, c.offset, bytes.data(), c.count); break;
        case 'c': PokeColumnB(0xA000, c.offset, c.stride, bytes.data(), c.count); break;
        case 'w': PokeRunW(0xA000, c.offset, words.data(), c.count); break;
        case 'f': PokeFillW(0xA000, c.offset, 0x5AA5, c.count); break;
      }
    } else {
      for (uint32_t i = 0; i < c.count; ++i) {
        switch (c.kind) {
          case 'b': PokeB(0xA000, static_cast<uint16_t>(c.offset + i), bytes[i]); break;
          case 'c': PokeB(0xA000, static_cast<uint16_t>(c.offset + i * c.stride), bytes[i]); break;
          case 'w': PokeW(0xA000, static_cast<uint16_t>(c.offset + 2 * i), words[i]); break;
          case 'f': PokeW(0xA000, static_cast<uint16_t>(c.offset + 2 * i), 0x5AA5); break;
        }
      }
    }
    pc.Spend(machine::MicrosecondsToUnits(37));  // work between runs shifts the next one
  }
  Outcome o;
  o.end = pc.now();
  o.ticks = g_ticks;
  o.seen = g_seen;
  // Read every plane back through the card's read map select.
  pc.Out8(0x3CE, 0x05);
  pc.Out8(0x3CF, 0x00);
  for (uint8_t plane = 0; plane < 4; ++plane) {
    pc.Out8(0x3CE, 0x04);
    pc.Out8(0x3CF, plane);
    for (uint32_t off = 0; off < 0x10000; ++off) o.memory.push_back(PeekB(0xA000, static_cast<uint16_t>(off)));
    if (c.mode == 0x13) break;  // chain-4: the window reads the bytes as stored
  }
  return o;
}

TEST(StoreRuns, EqualTheSameStoresOneByOne) {
  const RunCase cases[] = {
      {"row across page ends", 0x13, 'b', 0x0F80, 0, 3000},
      {"row past the segment end", 0x13, 'b', 0xFF00, 0, 700},
      {"whole segment of bytes", 0x13, 'b', 0x0123, 0, 65536},
      {"column of 200 rows", 0x13, 'c', 0x0007, 320, 200},
      {"column that wraps", 0x13, 'c', 0xF000, 320, 200},
      {"words from an odd page end", 0x13, 'w', 0x0FFF, 0, 3000},
      {"words over offset FFFF", 0x13, 'w', 0xFFF1, 0, 40},
      {"word fill of the screen", 0x13, 'f', 0x0000, 0, 32000},
      {"planar row", 0x12, 'b', 0x0FF0, 0, 900},
      {"planar column", 0x12, 'c', 0x0003, 80, 480},
      {"planar word fill", 0x12, 'f', 0x0001, 0, 19200},
  };
  for (const RunCase& c : cases) {
    const Outcome one_by_one = Store(c, false);
    const Outcome run = Store(c, true);
    EXPECT_GT(one_by_one.ticks.size(), 3u) << c.name << ": the case should see interrupts";
    EXPECT_EQ(run.end, one_by_one.end) << c.name;
    EXPECT_EQ(run.ticks, one_by_one.ticks) << c.name;
    EXPECT_TRUE(run.seen == one_by_one.seen) << c.name << ": the screen differs at an interrupt";
    EXPECT_TRUE(run.memory == one_by_one.memory) << c.name;
  }
}

}  // namespace
