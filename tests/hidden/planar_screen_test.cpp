// The planar 320x480 screen: plotting with the map mask, the trail fade and
// its cursor, the frame runners and the palette window, and the DAC upload
// kept whole against the timer interrupt.
#include <gtest/gtest.h>

#include <vector>

#include "frame/program_state.h"
#include "hidden/hidden_part.h"
#include "hidden/planar_screen.h"
#include "hidden/point_cloud.h"
#include "machine/machine.h"
#include "platform/pc.h"
#include "planar_screen_support.h"
#include "support/port_recorder.h"
#include "vga/palette.h"

namespace {

// Runs the hidden part's plotting, trail fade, frame runners and palette upload on an emulated VGA
// card and reads planes, DAC and ports back. The fixture gives each of its tests a new machine in
// planar mode and a zeroed cloud, and points the global PointCloud at it, since the frame runners
// take only a count. Hidden.CloudFrame and Hidden.FadeCursor carry over from one call to the next
// within a test, so tests that need a known start set them first. The palette and upload tests
// stand outside the fixture and do their own set-up.
class PlanarScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::StartInPlanarMode();
    PointCloud.ParticleCloud = cloud.data();
  }
  uint8_t& Pixel(int x, int y) { return test::PlanarPixel(pc, x, y); }
  int NonZeroPixels() { return test::NonZeroPlanarPixels(pc); }
  machine::VgaDac::Entry Dac(int e) { return pc.vga().dac().entry(e); }

  machine::Machine pc;
  // PointCloud keeps a raw pointer into this buffer, so a test may assign elements but must not
  // resize the vector.
  std::vector<Particle> cloud = std::vector<Particle>(kCloudPoints);
};

// The grid puts particles 170 pixels apart in x and 340 in y around (160, 240). The nearest
// neighbours stand at x = -10 and 330 or y = -100 and 580, all outside 320x480.
TEST_F(PlanarScreenTest, DuringTheFirst64FramesOnlyTheCentreParticleIsDrawn) {
  PlaceCloudGrid();
  test::PortWordWriteCounter map_mask_writes(pc, 0x3C4);
  HoldFrames(64);
  EXPECT_EQ(NonZeroPixels(), 1);
  // The counter starts at 0, so the 64th frame draws with CloudFrame 63: 1 - 63 = -62, which is
  // 194 as a byte.
  EXPECT_EQ(Pixel(160, 240), static_cast<uint8_t>(1 - 63));  // drawn last in frame 63
  EXPECT_EQ(map_mask_writes.count, 64 * (1 + 4)) << "one plot and four trail planes per frame";
  EXPECT_EQ(Hidden.CloudFrame, 64);
}

TEST_F(PlanarScreenTest, OffScreenParticlesAreSkippedButKeepMoving) {
  // The step is added before the screen test. The high word is read as unsigned, so x = -1 becomes
  // 65535 and fails the same upper bound as a particle past the right edge.
  cloud[0] = {-2 * 65536, 10 << 16, 65536, 0};  // to x = -1: high word 0xFFFF
  cloud[1] = {5 << 16, 479 << 16, 0, 65536};    // to y = 480
  cloud[2] = {318 << 16, 478 << 16, 65536, 65536};  // to the last pixel
  MoveAndPlot(cloud.data(), 3, 9);
  EXPECT_EQ(FixedToPixel(cloud[0].x), 0xFFFF);
  EXPECT_EQ(FixedToPixel(cloud[1].y), 480);
  EXPECT_EQ(NonZeroPixels(), 1);
  EXPECT_EQ(Pixel(319, 479), 9);
  // With a count of 2, cloud[2] is neither moved nor drawn again, so its pixel from the first call
  // is the second of the two counted below.
  MoveAndPlot(cloud.data(), 2, 7);  // the first comes on at x = 0; the second stays off
  EXPECT_EQ(Pixel(0, 10), 7);
  EXPECT_EQ(NonZeroPixels(), 2);
  PlotPoints(cloud.data(), 1, 5);  // drawn again without a move
  EXPECT_EQ(Pixel(0, 10), 5);
  EXPECT_EQ(FixedToPixel(cloud[0].x), 0);
}

// A byte is cleared when (value + offset) mod 256 is above 225. Offset 255 thus acts as minus one:
// 227 gives 226 and goes, 226 gives 225 and stays. With offset 254 the value 1 gives 255 and goes
// too.
TEST_F(PlanarScreenTest, FadeTrailsClearsAgedValues) {
  struct Case {
    uint8_t offset;
    int first_cleared, last_cleared;  // the values that go; 0 stays 0 anyway
    int wrapped_cleared;              // a small value whose sum wraps past 225, or -1
  };
  for (const Case c : {Case{255, 227, 255, -1}, Case{0, 226, 255, -1}, Case{254, 228, 255, 1}}) {
    // Line 3 holds every value once over its 320 pixels.
    for (int x = 0; x < 320; ++x) Pixel(x, 3) = static_cast<uint8_t>(x);
    Hidden.FadeCursor = 3 * 128;
    FadeTrails(1, c.offset);
    for (int x = 0; x < 320; ++x) {
      const int value = x % 256;
      const bool cleared = (value >= c.first_cleared && value <= c.last_cleared) || value == c.wrapped_cleared;
      ASSERT_EQ(Pixel(x, 3), cleared ? 0 : value) << "offset " << int{c.offset} << " value " << value;
    }
    EXPECT_EQ(Hidden.FadeCursor, 4 * 128);
  }
}

TEST_F(PlanarScreenTest, FadeCursorVisits17LinesPerCallAndWraps) {
  const auto mark_all = [&] {
    // One marked pixel per line is enough to tell which lines were faded. 255 is above 225, so
    // offset 0 clears it.
    for (int y = 0; y < 480; ++y) Pixel(y % 320, y) = 255;
  };
  const auto cleared_lines = [&] {
    std::vector<int> lines;
    for (int y = 0; y < 480; ++y)
      if (Pixel(y % 320, y) == 0) lines.push_back(y);
    return lines;
  };
  const auto range = [](int first, int last) {
    std::vector<int> v;
    for (int y = first; y <= last; ++y) v.push_back(y);
    return v;
  };
  for (int call = 1; call <= 27; ++call) FadeTrails(17, 0);
  mark_all();
  FadeTrails(17, 0);  // the 28th call
  EXPECT_EQ(cleared_lines(), range(459, 475));
  mark_all();
  FadeTrails(17, 0);  // the 29th
  std::vector<int> expected = range(0, 12);
  const std::vector<int> tail = range(476, 479);
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(cleared_lines(), expected);
  EXPECT_EQ(Hidden.FadeCursor, 13 * 128);
  // Bytes 80..127 of a line are never shown and never touched.
  pc.vga().memory().Plane(0, 100) = 250;
  Hidden.FadeCursor = 0;
  FadeTrails(1, 0);
  EXPECT_EQ(pc.vga().memory().Plane(0, 100), 250);
}

TEST_F(PlanarScreenTest, NoFramesForCountsBelowOne) {
  PlaceCloudGrid();
  // Gives the particles steps that are not zero, so a single unwanted move would change
  // cloud[0].x.
  AimAboutCentre(160, 240, 0, 0, 640);
  const std::vector<Particle> before = cloud;
  // Attached after the set-up, so the list holds only what the three calls below do.
  test::PortRecorder rec(pc);
  const machine::Time start = pc.now();
  MoveFrames(0);
  HoldFrames(-5);
  MoveFrames(-32768);
  EXPECT_TRUE(rec.accesses.empty()) << "not even a retrace wait";
  EXPECT_EQ(pc.now(), start);
  EXPECT_EQ(Hidden.CloudFrame, 0);
  EXPECT_EQ(cloud[0].x, before[0].x);
}

// A pixel drawn in frame f holds 1 - f, and the frame's fade adds f - 1, so a new pixel sums to 0
// and gains one with each frame. For f = 100 the drawn value is 157, and the fade clears from 127
// up because 127 + 99 = 226.
TEST_F(PlanarScreenTest, EachFrameUploadsTheWindowAtCloudFrameAndDrawsWithItsValue) {
  struct Case {
    uint8_t frame;
    uint8_t drawn;     // (1 - frame) mod 256
    uint8_t cleared;   // the smallest value the frame's fade clears
  };
  FillCloudPalette();
  for (const Case c : {Case{0, 1, 227}, Case{255, 2, 228}, Case{1, 0, 226}, Case{100, 157, 127}}) {
    Hidden.CloudFrame = c.frame;
    Hidden.FadeCursor = 0;
    SetDacColour(0, 10, 20, 30);
    // Overwrites what the previous case uploaded, so an entry the upload misses can't pass with an
    // old colour.
    for (int e = 1; e < 256; ++e) SetDacColour(static_cast<uint8_t>(e), 1, 2, 3);
    cloud[0] = {50 << 16, 200 << 16, 0, 0};
    // Frame 1 draws the value 0, which would look like no drawing at all on a black pixel.
    Pixel(50, 200) = 77;
    Pixel(8, 0) = c.cleared;
    Pixel(9, 0) = static_cast<uint8_t>(c.cleared - 1);
    HoldFrames(1);
    EXPECT_EQ(Hidden.CloudFrame, static_cast<uint8_t>(c.frame + 1));
    EXPECT_EQ(Pixel(50, 200), c.drawn) << int{c.frame};
    EXPECT_EQ(Pixel(8, 0), 0) << int{c.frame};
    EXPECT_EQ(Pixel(9, 0), static_cast<uint8_t>(c.cleared - 1)) << int{c.frame};
    EXPECT_EQ(Dac(0).r, 10) << "entry 0 belongs to the beat flash";
    EXPECT_EQ(Dac(0).b, 30);
    for (int e = 1; e <= 255; ++e) {
      // The window slides with the frame and reaches at most entry 255 + 255 = 510, which is why
      // the palette holds its 256 colours twice. A pixel just drawn in frame 100 reads entry 100 +
      // 157 = 257, the white of entry 1.
      const uint8_t* rgb = &Hidden.CloudPalette[(c.frame + e) * 3];
      ASSERT_EQ(Dac(e).r, rgb[0]) << int{c.frame} << " " << e;
      ASSERT_EQ(Dac(e).g, rgb[1]) << int{c.frame} << " " << e;
      ASSERT_EQ(Dac(e).b, rgb[2]) << int{c.frame} << " " << e;
    }
  }
}

TEST(CloudPalette, WhiteHeadAndFourteenFadingColoursInBothHalves) {
  ResetProgramState();
  FillCloudPalette();
  const auto rgb = [](int e) {
    return std::array<int, 3>{Hidden.CloudPalette[e * 3], Hidden.CloudPalette[e * 3 + 1],
                              Hidden.CloudPalette[e * 3 + 2]};
  };
  // The colours sit at the squares 0, 1, 4 up to 225 and the entries between are black, so an
  // ageing pixel lights up at ever longer intervals.
  const std::pair<int, std::array<int, 3>> cases[] = {
      {0, {63, 63, 63}},   {1, {63, 63, 63}},   {4, {13, 27, 31}},  {9, {12, 25, 31}},  {16, {11, 23, 31}},
      {25, {10, 21, 31}},  {36, {9, 19, 30}},   {49, {8, 17, 29}},  {64, {7, 15, 27}},  {81, {6, 13, 26}},
      {100, {5, 11, 24}},  {121, {4, 9, 21}},   {144, {3, 7, 18}},  {169, {2, 5, 14}},  {196, {1, 3, 10}},
      {225, {0, 1, 5}},
  };
  int coloured = 0;
  for (int e = 0; e < 256; ++e) {
    EXPECT_EQ(rgb(e), rgb(e + 256)) << e;
    coloured += rgb(e) != std::array<int, 3>{0, 0, 0};
  }
  EXPECT_EQ(coloured, 16);
  for (const auto& [e, colour] : cases) {
    EXPECT_EQ(rgb(e), colour) << e;
    EXPECT_EQ(rgb(e + 256), colour) << e;
  }
}

// The interrupt handler takes no arguments, so its count has to be a global that the test resets.
int g_flashes = 0;
void BeatFlashTimer() {
  ++g_flashes;
  SetDacColour(0, 40, 41, 42);
  // End of interrupt for the first interrupt controller. Without it IRQ 0 would stay in service
  // and block later ones.
  OutPortB(0x20, 0x20);
}

TEST(UploadDacRange, TheTimerInterruptWaitsForTheEndOfTheBurst) {
  machine::Machine pc;
  test::StartInPlanarMode();
  test::PortRecorder rec(pc);
  g_flashes = 0;
  SetInterruptVector(8, &BeatFlashTimer);
  std::array<uint8_t, 768> table{};
  // Neighbouring bytes differ by 7 modulo 64, so a burst shifted by one byte would show. The
  // values stay within the DAC's six bits.
  for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>((i * 7 + 3) % 64);
  // PIT channel 0 in mode 0 with 100 counts: IRQ 0 comes due about 85 us
  // into the burst of 766 port writes (about 230 us on the 486).
  EnableInterrupts();
  // Mode 0 raises its output once, so one flash is expected. The count starts only after both its
  // bytes, low then high, are written.
  OutPortB(0x43, 0x30);
  OutPortB(0x40, 100);
  OutPortB(0x40, 0);
  // Drops the timer's set-up writes, so writes[0] below is the burst's index write. 1 + 255 * 3
  // makes the 766.
  rec.Clear();
  UploadDacRange(table.data(), 1, 255);
  EXPECT_TRUE(InterruptsEnabled());
  ASSERT_EQ(g_flashes, 1);
  // The whole burst reached entries 1..255, and the flash its entry 0.
  const machine::VgaDac& dac = pc.vga().dac();
  for (int e = 1; e < 256; ++e) {
    ASSERT_EQ(dac.entry(e).r, table[e * 3]) << e;
    ASSERT_EQ(dac.entry(e).g, table[e * 3 + 1]) << e;
    ASSERT_EQ(dac.entry(e).b, table[e * 3 + 2]) << e;
  }
  EXPECT_EQ(dac.entry(0).r, 40);
  EXPECT_EQ(dac.entry(0).g, 41);
  EXPECT_EQ(dac.entry(0).b, 42);
  // The IRQ was raised during the burst and taken right after its last byte.
  const std::vector<test::PortAccess> writes = rec.Writes();
  ASSERT_GE(writes.size(), 766u);
  EXPECT_EQ(writes[0], test::Out8(0x3C8, 1));
  for (size_t i = 1; i < 766; ++i) ASSERT_EQ(writes[i].port, 0x3C9) << i;
  ASSERT_EQ(rec.interrupts.size(), 1u);
  EXPECT_GE(rec.interrupts[0].when, writes[765].when);
  // The burst must outlast the timer's 85 us, or the interrupt would come after it anyway and the
  // test would prove nothing.
  EXPECT_GT(writes[765].when - writes[0].when, machine::MicrosecondsToUnits(100));
}

// The upload has to put back the interrupt state it found. Turning interrupts on at its end would
// break a caller that had them off.
TEST(UploadDacRange, LeavesInterruptsOffWhenTheyWereOff) {
  machine::Machine pc;
  const std::array<uint8_t, 768> table{};
  DisableInterrupts();
  UploadDacRange(table.data(), 1, 255);
  EXPECT_FALSE(InterruptsEnabled());
}

}  // namespace
