// "-hidepart vault" on the whole program with the emulated VGA card: the
// cloud's 2096 frames on the planar 320x480 screen in place of the first
// part, then the rest of the show.
#include <gtest/gtest.h>

#include <vector>

#include "frame/main_block.h"
#include "hidden/hidden_part.h"
#include "machine/machine.h"

namespace {

struct ModeCounter final : machine::FrameSink {
  bool WantsPicture(machine::Time, machine::Time) override { return false; }
  void OnFrame(const machine::Frame& frame) override {
    planar += frame.width == 320 && frame.height == 480 && frame.refresh_hz > 59.9 && frame.refresh_hz < 60.0;
  }
  int planar = 0;
};

TEST(HiddenShow, TheCloudRunsInPlaceOfTheFirstPartAndTheShowGoesOn) {
  machine::Machine pc;
  ModeCounter frames;
  pc.vga().SetFrameSink(&frames);
  pc.runtime().SetCommandLine({"-hidepart", "vault"});
  const machine::ProgramTerminated end = machine::RunProgram(pc, &ProgramEntry);
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(MainBlock.HiddenPartOn, 1);
  EXPECT_EQ(Hidden.CloudFrame, 48);
  // One retrace per frame of the choreography, give or take the frame the
  // mode set cuts short, and the retraces that pass while this 486 steers
  // the cloud between two frames: two while the scatter draws its 14400
  // random numbers, one during the last aim about the centre (a 64-bit
  // product and a division for each coordinate).
  EXPECT_NEAR(frames.planar, 2096 + 3, 1);
  EXPECT_EQ(pc.bios().video_mode(), 0x03);
}

TEST(HiddenShow, WithoutTheOptionPairTheCloudNeverStarts) {
  machine::Machine pc;
  ModeCounter frames;
  pc.vga().SetFrameSink(&frames);
  pc.runtime().SetCommandLine({"-hidepart", "vaults"});
  machine::RunProgram(pc, &ProgramEntry);
  EXPECT_EQ(frames.planar, 0);
  EXPECT_EQ(PointCloud.ParticleCloud, nullptr);
}

}  // namespace
