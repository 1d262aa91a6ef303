// The whole hidden part on a stand-in planar VGA: its memory blocks, the
// circle it lands on exactly, and the 2096 retrace-locked frames.
#include <gtest/gtest.h>

#include <vector>

#include "frame/program_state.h"
#include "hidden/hidden_part.h"
#include "hidden/point_cloud.h"
#include "machine/machine.h"
#include "platform/runtime.h"
#include "planar_screen_support.h"
#include "platform/marker.h"

namespace {

uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// Counts the retraces of the planar 320x480 mode at 59.94 Hz.
struct PlanarFrameCounter final : machine::FrameSink {
  bool WantsPicture(machine::Time, machine::Time) override { return false; }
  void OnFrame(const machine::Frame& frame) override {
    count += frame.width == 320 && frame.height == 480 && frame.refresh_hz > 59.9 && frame.refresh_hz < 60.0;
  }
  int count = 0;
};

TEST(HiddenPart, Runs2096RetraceLockedFramesFromSixHeapBlocks) {
  machine::Machine pc;
  ResetProgramState();
  InitVgaUnit();
  PlanarFrameCounter retraces;
  pc.vga().SetFrameSink(&retraces);
  const uint32_t free_before = HeapFreeBytes();
  MarkPartStart("HiddenPart");
  HiddenPart();
  MarkPartEnd();

  EXPECT_EQ(Hidden.CloudFrame, 48);
  EXPECT_EQ(pc.markers().stretches().back().frames, 2096u);
  // A frame's work fits into one frame. The one exception on the 486 is the
  // burst: its 14400 random draws take longer than a frame, so it starts one
  // retrace late.
  EXPECT_GE(retraces.count, 2096);
  EXPECT_LE(retraces.count, 2097);
  EXPECT_EQ(Hidden.FadeCursor, 2096 * 17 % 480 * 128);

  EXPECT_EQ(free_before - HeapFreeBytes(), 64000u + 5 * 14400u);
  const uintptr_t blocks[] = {Address(PointCloud.ParticleCloud), Address(PointCloud.CircleShape),
                              Address(PointCloud.StrokeShape),   Address(PointCloud.ShapeC),
                              Address(PointCloud.ShapeD),        Address(PointCloud.LineShape)};
  EXPECT_EQ(blocks[1] - blocks[0], 64000u);
  for (int b = 2; b < 6; ++b) EXPECT_EQ(blocks[b] - blocks[b - 1], 14400u) << b;

  // The last hold shows the cloud gathered round the centre in white.
  int drawn = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 320; ++x)
      if (test::PlanarPixel(pc, x, y) == static_cast<uint8_t>(1 - 47)) {
        ++drawn;
        EXPECT_NEAR(x, 160, 1);
        EXPECT_NEAR(y, 240, 1);
      }
  EXPECT_GE(drawn, 1);
}

TEST(HiddenPart, TheCloudStandsExactlyOnTheCircleAfterItsRun) {
  machine::Machine pc;
  test::StartInPlanarMode();
  std::vector<Particle> cloud(kCloudPoints);
  std::vector<TargetPoint> circle(kCloudPoints);
  PointCloud.ParticleCloud = cloud.data();
  PointCloud.CircleShape = circle.data();
  BuildSinTable();
  BuildCircleShape();
  FillCloudPalette();
  PlaceCloudGrid();
  // The first three rows of the choreography.
  HoldFrames(64);
  AimAboutCentre(160, 240, 0, 0, 640);
  MoveFrames(640);
  AimAtShape(PointCloud.CircleShape, 128);
  MoveFrames(128);
  const auto last_value = static_cast<uint8_t>(1 - (64 + 640 + 127));
  for (int i = 0; i < kCloudPoints; ++i) {
    ASSERT_EQ(cloud[i].x, circle[i].x * 65536) << i;
    ASSERT_EQ(cloud[i].y, circle[i].y * 65536) << i;
    ASSERT_EQ(test::PlanarPixel(pc, circle[i].x, circle[i].y), last_value) << i;
  }
}

TEST(HiddenPart, AHeapThatCannotHoldTheBlocksIsRunTimeError203) {
  machine::Machine pc;
  ResetProgramState();
  InitVgaUnit();
  // Room for the cloud and two figures only.
  HeapAllocate(HeapFreeBytes() - (64000 + 2 * 14400 + 100));
  const machine::ProgramTerminated end = machine::RunProgram(pc, &HiddenPart);
  EXPECT_EQ(end.runtime_error, 203);
  EXPECT_NE(PointCloud.StrokeShape, nullptr);
  EXPECT_EQ(PointCloud.ShapeC, nullptr);
}

}  // namespace
