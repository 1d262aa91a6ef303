// The frame slot: the frame period measurement, the retrace lock of its
// handler and the beat flash, on a fake retrace source.
#include <gtest/gtest.h>

#include "platform/pc.h"
#include "support/fake_retrace.h"
#include "support/port_recorder.h"
#include "timer/frame_slot.h"
#include "support/instrument_records.h"
#include "timer/pit_channel.h"
#include "timer/service_rig.h"

namespace {

using machine::PitCountsToUnits;
using machine::Time;
using test::Counts;
using test::FakeRetrace;

TEST(FrameSlotPeriod, OneThirtySecondOfTheFrameShorter) {
  const std::pair<uint16_t, uint16_t> cases[] = {
      {17045, 16513}, {17000, 16469}, {32, 31}, {31, 31}, {0, 0}, {65535, 63488},
  };
  for (auto [frame, slot] : cases) EXPECT_EQ(SlotPeriodForFrame(frame), slot) << frame;
}

// On the whole-count machine the measurement is exact but for three
// counts: SetPitCount's three writes follow the end of the retrace and the
// count starts on the clock after them (4), and the latch comes one access
// after the next end (-1).
constexpr uint32_t kMeasurementShortfall = 3;

TEST(FrameSlotPeriod, MeasuresTheFrameOnTheBeam) {
  for (auto [frame, slot] : {std::pair<uint32_t, uint16_t>{17048, 16513}, {17003, 16469}}) {
    machine::Machine pc(test::WholeCountProfile());
    FakeRetrace beam(pc, FakeRetrace::FramesOfCounts({frame}));
    EXPECT_EQ(MeasureFramePeriod(), frame - kMeasurementShortfall);
    EXPECT_EQ(FrameSlotPeriod(), slot);
    EXPECT_TRUE(InterruptsEnabled());
  }
}

TEST(FrameSlotPeriod, ReadingsTwoApartAgreeAndThreeApartMeasureAgain) {
  // The first reading measures frame 1, the second frame 3; a second round
  // measures frames 5 and 7.
  struct Case {
    uint32_t frame3;
    uint16_t result;
    int rounds;
  };
  const Case cases[] = {
      {17050, 17047, 1},  // 17045 and 17047
      {17046, 17043, 1},  // 17045 and 17043
      {17051, 17045, 2},  // 17045 and 17048
      {17045, 17045, 2},  // 17045 and 17042
  };
  for (const Case& c : cases) {
    machine::Machine pc(test::WholeCountProfile());
    FakeRetrace beam(pc, FakeRetrace::FramesOfCounts({17048, 17048, 17048, c.frame3, 17048}));
    test::PortRecorder rec(pc);
    EXPECT_EQ(MeasureFramePeriod(), c.result) << c.frame3;
    int restarts = 0;
    for (const test::PortAccess& a : rec.Writes()) restarts += a.port == 0x43 && a.value == 0x30;
    EXPECT_EQ(restarts, 2 * c.rounds) << c.frame3;
    EXPECT_EQ(beam.FrameAt(pc.now()), 4u * c.rounds) << "returns as the frame after the last one measured begins";
  }
}

// An INT 8 that serves slot 1 with the frame slot handler alone.
void FrameHandlerInterrupt() {
  TimerService.CurrentSlot = 1;
  FrameSlotHandler();
  OutPortB(0x20, 0x20);
}

TEST(FrameSlotHandler, LocksToTheRetraceThatBeginsAfterItIsEntered) {
  struct Case {
    const char* what;
    int64_t irq_from_retrace;  // counts from the start of retrace 10
    uint64_t locked_retrace;
  };
  const Case cases[] = {
      {"due just before the retrace", -532, 10},
      {"late, inside the retrace", 20, 11},
      {"late, after the retrace", 200, 11},
  };
  for (const Case& c : cases) {
    machine::Machine pc;
    FakeRetrace beam(pc);
    test::InstrumentsOnly module(2);
    ResetTimerServiceState();
    TimerService.SlotTable[1].Period = 16513;
    module.NoteOnVolume(2) = 64;
    // A one-shot that expires at the chosen moment, about.
    const Time irq = beam.RetraceStart(10) +
                     static_cast<Time>(c.irq_from_retrace * static_cast<int64_t>(machine::kUnitsPerPitCount));
    pc.BusyWaitUntil(irq - PitCountsToUnits(1000));
    pc.SetVector(8, &FrameHandlerInterrupt);
    SetPitCount(1000);
    pc.BusyWaitUntil(beam.RetraceStart(12));
    ASSERT_EQ(beam.writes.size(), 4u) << c.what;
    const Time flash = beam.writes[0].when;
    const Time locked = beam.RetraceStart(c.locked_retrace);
    EXPECT_GE(flash, locked) << c.what;
    EXPECT_LT(flash - locked, machine::MicrosecondsToUnits(10)) << c.what;
    // Next due one Period after that retrace began, counted from the interrupt.
    const double expected_count = 16513 + Counts(locked - irq);
    EXPECT_NEAR(TimerService.SlotTable[1].Count, expected_count, 8) << c.what;
    EXPECT_EQ(beam.dac[0], (std::array<uint8_t, 3>{16, 16, 16})) << c.what;
  }
}

struct FlashCase {
  const char* what;
  std::vector<std::pair<uint16_t, uint8_t>> notes;  // instrument, volume, in the order started
  uint8_t level;
};

TEST(BeatFlash, GreyFromTheSumOfTheNotesStartedSinceTheLastFrame) {
  const FlashCase cases[] = {
      {"no note: black", {}, 0},
      {"one note of volume 64", {{1, 64}}, 16},
      {"four at 64 clamp at 255", {{1, 64}, {2, 64}, {3, 64}, {4, 64}}, 63},
      {"251", {{1, 64}, {2, 64}, {3, 64}, {5, 59}}, 62},
      {"one instrument twice counts its later note", {{2, 40}, {2, 64}}, 16},
      {"the highest instrument counts", {{6, 8}}, 2},
  };
  for (const FlashCase& c : cases) {
    machine::Machine pc;
    FakeRetrace beam(pc);
    test::InstrumentsOnly module(6);
    beam.dac[0] = {9, 9, 9};
    for (auto [instrument, volume] : c.notes) module.NoteOnVolume(instrument) = volume;
    BeatFlash();
    EXPECT_EQ(beam.dac[0], (std::array<uint8_t, 3>{c.level, c.level, c.level})) << c.what;
    for (uint16_t i = 1; i <= 6; ++i) EXPECT_EQ(module.NoteOnVolume(i), 0) << c.what << " " << i;
  }
}

TEST(BeatFlash, ReadsOnlyInsNumInstrumentsAndNothingWithoutAModule) {
  machine::Machine pc;
  FakeRetrace beam(pc);
  test::InstrumentsOnly module(4);
  Module.ModuleHeader[s3m::kInsNum] = 3;
  module.NoteOnVolume(4) = 64;
  BeatFlash();
  EXPECT_EQ(beam.dac[0], (std::array<uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(module.NoteOnVolume(4), 64) << "past InsNum: not read, not cleared";

  // Without a loaded module the flash is skipped: colour 0 keeps what the
  // foreground gave it and no record is touched.
  module.NoteOnVolume(1) = 64;
  Module.Loaded = false;
  beam.writes.clear();
  BeatFlash();
  uint8_t* header = Module.ModuleHeader;
  Module.Loaded = true;
  Module.ModuleHeader = nullptr;
  BeatFlash();
  Module.ModuleHeader = header;
  EXPECT_TRUE(beam.writes.empty());
  EXPECT_EQ(module.NoteOnVolume(1), 64);
}

}  // namespace
