// VGA beam timing: the frame rate and retrace length of each mode, measured
// the way a retrace-locked timer measures them: by polling input status 1.
#include <gtest/gtest.h>

#include "machine/machine.h"

namespace {

using machine::Machine;
using machine::Time;

// Polls 0x3DA (each read costs the video port's time) until bit 3 equals `want`.
Time PollRetraceBit(Machine& pc, bool want) {
  // The body is empty because each read moves the clock, so the loop ends by itself. The time
  // returned is that after the read that saw the bit, late by less than one poll.
  while (((pc.In8(0x3DA) & 0x08) != 0) != want) {
  }
  return pc.now();
}

struct TimingCase {
  uint8_t mode;
  double hz;
  int total_lines;
  int retrace_lines;
};

class VgaTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(VgaTiming, RetraceEndToRetraceEndIsOneFrame) {
  const TimingCase c = GetParam();
  Machine pc;
  pc.bios().SetVideoMode(c.mode);
  // Waiting for the bit to be set first makes the next wait end on a real falling edge. Outside a
  // retrace, a wait for clear alone would return at once, somewhere in mid-frame.
  PollRetraceBit(pc, true);
  const Time first_end = PollRetraceBit(pc, false);
  Time end = first_end;
  constexpr int kFrames = 10;
  for (int i = 0; i < kFrames; ++i) {
    PollRetraceBit(pc, true);
    end = PollRetraceBit(pc, false);
  }
  // Only the first and the last edge carry a polling error, and dividing by ten frames shrinks it.
  // At 70.086 Hz a frame is about 17,025 timer counts, so the tolerance is about 17.
  const double pit_counts = static_cast<double>(end - first_end) / machine::kUnitsPerPitCount / kFrames;
  const double expected = static_cast<double>(machine::kPitHz) / c.hz;
  EXPECT_NEAR(pit_counts, expected, expected * 0.001) << "mode " << int{c.mode};
  EXPECT_NEAR(pc.vga().beam().timing().RefreshHz(), c.hz, c.hz * 0.001);
  EXPECT_EQ(pc.vga().beam().timing().total_lines, static_cast<uint32_t>(c.total_lines));
}

TEST_P(VgaTiming, RetraceBitLastsTheSyncLines) {
  const TimingCase c = GetParam();
  Machine pc;
  pc.bios().SetVideoMode(c.mode);
  // A retrace already under way is waited out, so that start is a rising edge and the whole pulse
  // is measured.
  PollRetraceBit(pc, false);
  const Time start = PollRetraceBit(pc, true);
  const Time stop = PollRetraceBit(pc, false);
  const machine::BeamTiming& t = pc.vga().beam().timing();
  const double line_units = static_cast<double>(t.dots_per_line) * machine::kUnitsPerSecond / t.dot_hz;
  // Polling adds at most one port access at either end.
  EXPECT_NEAR(static_cast<double>(stop - start) / line_units, c.retrace_lines, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Modes, VgaTiming,
                         ::testing::Values(TimingCase{0x13, 70.086, 449, 2}, TimingCase{0x03, 70.087, 449, 2},
                                           TimingCase{0x12, 59.940, 525, 2}),
                         [](const auto& p) { return "mode_" + std::to_string(p.param.mode); });

TEST(VgaTimingStatus, DisplayDisabledOutsideTheActiveArea) {
  Machine pc;
  pc.bios().SetVideoMode(0x13);
  const machine::BeamClock& beam = pc.vga().beam();
  const machine::BeamTiming& t = beam.timing();
  // The next frame's number gives a base in whole frames, so line and dot count from a frame's
  // first dot. Status is then asked for computed times and nothing is polled.
  const uint64_t frame = beam.At(pc.now()).frame + 1;
  auto at = [&](uint32_t line, uint32_t dot) {
    return beam.Status(beam.TimeOfDots(frame * t.dots_per_frame() + uint64_t{line} * t.dots_per_line + dot));
  };
  EXPECT_EQ(at(10, 5), 0x00);
  EXPECT_EQ(at(10, 700), 0x01) << "horizontal blanking";
  EXPECT_EQ(at(405, 5), 0x01) << "below the picture";
  EXPECT_EQ(at(412, 5), 0x09) << "vertical retrace";
  EXPECT_EQ(at(414, 5), 0x01) << "the retrace ended at the line whose low bits match CRTC 0x11";
}

}  // namespace
