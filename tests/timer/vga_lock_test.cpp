// The frame slot on the machine's own VGA card in mode 13h: the flash lands
// just after the start of every vertical retrace, by the card's beam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "platform/pc.h"
#include "support/instrument_records.h"
#include "timer/frame_slot.h"
#include "timer/service_rig.h"
#include "vga/mode_set.h"
#include "vga/put_pixel.h"

namespace {

using machine::Time;

// The times of the flash: colour 0's index written from an interrupt.
class FlashLog final : public machine::PortListener {
 public:
  explicit FlashLog(machine::Machine& pc) : pc_(pc) { pc_.SetListener(this); }
  ~FlashLog() override { pc_.SetListener(nullptr); }
  void OnPortWrite(Time when, uint16_t port, uint16_t value, int) override {
    if (port == 0x3C8 && value == 0 && pc_.cpu().nesting > 0) flashes.push_back(when);
  }
  void OnPortRead(Time, uint16_t, uint16_t, int) override {}
  std::vector<Time> flashes;

 private:
  machine::Machine& pc_;
};

void LockedPlayerTick() {
  for (int i = 0; i < 60; ++i) OutPortB(0x300, 0);
}

TEST(FrameSlotOnTheVgaCard, FlashLandsWithin100UsOfTheRetraceStart) {
  machine::Machine pc;
  test::InstrumentsOnly module(2);
  InitVgaUnit();
  SetVideoMode(0x13);
  FlashLog log(pc);
  test::InstallOverRecordingClock(pc);
  SetTimerSlot(FindFreeTimerSlot(), kImmediate, FrameSlotPeriod(), &FrameSlotHandler);
  SetTimerSlot(FindFreeTimerSlot(), kDeferred, 23863, &LockedPlayerTick);
  // The foreground draws, as a part does.
  const Time end = pc.now() + machine::SecondsToUnits(10.0);
  for (uint16_t offset = 0; pc.now() < end; ++offset) PokeB(0xA000, offset, static_cast<uint8_t>(offset));

  const machine::BeamClock& beam = pc.vga().beam();
  const machine::BeamTiming& timing = beam.timing();
  const Time frame = timing.dots_per_frame() * machine::kUnitsPerSecond / timing.dot_hz;
  ASSERT_GT(log.flashes.size(), 600u);
  size_t within = 0;
  double worst_us = 0;
  for (Time t : log.flashes) {
    const Time start = beam.NextRetraceStart(t - frame);  // the latest one at or before t
    ASSERT_LE(start, t);
    const double us = machine::UnitsToSeconds(t - start) * 1e6;
    within += us <= 100.0;
    worst_us = std::max(worst_us, us);
  }
  const double frames = static_cast<double>(log.flashes.back() - log.flashes.front()) / static_cast<double>(frame) + 1;
  EXPECT_GE(static_cast<double>(log.flashes.size()), 0.99 * frames);
  EXPECT_GE(static_cast<double>(within), 0.99 * static_cast<double>(log.flashes.size()));
  std::printf("%zu flashes in %.0f frames, %zu within 100 us, worst %.1f us\n", log.flashes.size(), frames, within,
              worst_us);
}

}  // namespace
