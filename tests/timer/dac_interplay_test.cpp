// The beat flash writes DAC colour 0 from the timer interrupt while the
// foreground programs the DAC: a foreground access (the index write and its
// data bytes) kept whole by pushf/cli/popf never has colour 0's writes
// inside it, and the flash, held off for the burst, still lands on its
// retrace.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/pc.h"
#include "support/fake_retrace.h"
#include "timer/frame_slot.h"
#include "support/instrument_records.h"
#include "timer/service_rig.h"
#include "vga/palette.h"

namespace {

using machine::Time;
using test::FakeRetrace;

test::InstrumentsOnly* g_module = nullptr;
void NoteEveryTick() {
  static uint8_t volume = 0;
  volume = static_cast<uint8_t>((volume + 13) % 65);
  g_module->NoteOnVolume(1) = volume;
}

uint8_t BurstValue(int entry, int component, int round) { return static_cast<uint8_t>((entry * 3 + component + round) & 63); }

// Entries 1..255 in one burst, as a palette upload writes them.
void UploadBurst(int round, bool kept_whole) {
  const bool was_enabled = kept_whole ? SaveAndDisableInterrupts() : InterruptsEnabled();
  OutPortB(0x3C8, 1);
  for (int entry = 1; entry < 256; ++entry) {
    for (int component = 0; component < 3; ++component) OutPortB(0x3C9, BurstValue(entry, component, round));
  }
  if (kept_whole) RestoreInterrupts(was_enabled);
}

struct Outcome {
  int bursts = 0;
  int split_bursts = 0;  // a write to the index register inside the burst
  int wrong_palettes = 0;
  int flashes = 0;
  int flashes_on_time = 0;
};

Outcome RunBursts(bool kept_whole) {
  machine::Machine pc;
  FakeRetrace beam(pc);
  test::InstrumentsOnly module(2);
  g_module = &module;
  test::InstallOverRecordingClock(pc);
  SetTimerSlot(FindFreeTimerSlot(), kImmediate, FrameSlotPeriod(), &FrameSlotHandler);
  SetTimerSlot(FindFreeTimerSlot(), kDeferred, 23863, &NoteEveryTick);

  Outcome o;
  const Time end = pc.now() + machine::SecondsToUnits(2.0);
  while (pc.now() < end) {
    beam.writes.clear();
    UploadBurst(o.bursts, kept_whole);
    // Single entries from the foreground in between, whole by SetDacColour.
    SetDacColour(static_cast<uint8_t>(1 + o.bursts % 255), 1, 2, 3);
    const std::vector<FakeRetrace::Write> w = beam.writes;
    size_t start = 0;
    while (start < w.size() && !(w[start].port == 0x3C8 && w[start].value == 1)) ++start;
    bool split = false;
    for (size_t i = start + 1; i < w.size() && i <= start + 765; ++i) split |= w[i].port == 0x3C8;
    for (size_t i = 0; i < w.size(); ++i) {
      if (w[i].port != 0x3C8 || w[i].value != 0) continue;
      ++o.flashes;
      o.flashes_on_time += w[i].when - beam.LatestRetraceStart(w[i].when) < machine::MicrosecondsToUnits(100);
      // Colour 0's own write is whole too: three data bytes follow its index.
      EXPECT_TRUE(i + 3 < w.size() && w[i + 1].port == 0x3C9 && w[i + 2].port == 0x3C9 && w[i + 3].port == 0x3C9);
    }
    o.split_bursts += split;
    bool right = true;
    const int entry_set = 1 + o.bursts % 255;
    for (int entry = 1; entry < 256; ++entry) {
      if (entry == entry_set) continue;
      for (int component = 0; component < 3; ++component) {
        right &= beam.dac[entry][component] == BurstValue(entry, component, o.bursts);
      }
    }
    right &= beam.dac[entry_set] == std::array<uint8_t, 3>{1, 2, 3};
    o.wrong_palettes += !right;
    ++o.bursts;
  }
  std::printf("%s: %d bursts, %d split, %d wrong palettes, %d flashes, %d within 100 us\n",
              kept_whole ? "kept whole" : "unguarded", o.bursts, o.split_bursts, o.wrong_palettes, o.flashes,
              o.flashes_on_time);
  return o;
}

TEST(DacInterplay, ABurstKeptWholeNeverHasColourZeroInsideIt) {
  const Outcome o = RunBursts(true);
  EXPECT_GT(o.bursts, 5000);
  EXPECT_EQ(o.split_bursts, 0);
  EXPECT_EQ(o.wrong_palettes, 0);
  EXPECT_GE(o.flashes, 135);  // 2 s at 70 Hz, less the start-up
  EXPECT_GE(o.flashes_on_time, o.flashes * 99 / 100);
}

TEST(DacInterplay, AnUnguardedBurstIsSplitByTheFlash) {
  // The check above can see a split: without the guard the flash lands
  // inside bursts and sends the rest of them to the wrong entries.
  const Outcome o = RunBursts(false);
  EXPECT_GT(o.split_bursts, 100);
  EXPECT_GT(o.wrong_palettes, 100);
}

}  // namespace
