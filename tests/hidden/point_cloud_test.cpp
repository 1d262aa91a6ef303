// The figures and the steering of the point cloud: the sine table, the
// circle, strokes and line, and steps that land particles exactly.
#include <gtest/gtest.h>

#include <vector>

#include "frame/program_state.h"
#include "hidden/point_cloud.h"
#include "machine/machine.h"
#include "platform/runtime.h"

// Checks the figure builders and the steering of the point cloud by numbers alone, without
// drawing. The fixture resets the program state, builds the sine table and points the global
// PointCloud at its own vectors, which the builders and aiming functions then work on. An aiming
// call only sets each particle's step. Move then adds the steps frame by frame, so landing on a
// target takes exactly as many frames as the aim was given. Positions and steps are 16.16 fixed
// point, while figure points are whole pixels.
inline void PrintTo(TargetPoint p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

namespace {

class PointCloudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    BuildSinTable();
    PointCloud.ParticleCloud = cloud.data();
    PointCloud.CircleShape = circle.data();
    PointCloud.StrokeShape = stroke.data();
    PointCloud.ShapeC = shape_c.data();
    PointCloud.LineShape = line.data();
  }
  // Moving frames without drawing.
  void Move(int frames) {
    for (int f = 0; f < frames; ++f) {
      for (Particle& p : cloud) {
        // WrapAdd keeps an overflow a 32-bit wrap, where plain signed addition would be undefined.
        p.x = WrapAdd(p.x, p.dx);
        p.y = WrapAdd(p.y, p.dy);
      }
    }
  }

  machine::Machine pc;
  std::vector<Particle> cloud = std::vector<Particle>(kCloudPoints);
  std::vector<TargetPoint> circle = std::vector<TargetPoint>(kCloudPoints);
  std::vector<TargetPoint> stroke = std::vector<TargetPoint>(kCloudPoints);
  std::vector<TargetPoint> shape_c = std::vector<TargetPoint>(kCloudPoints);
  std::vector<TargetPoint> line = std::vector<TargetPoint>(kCloudPoints);
};

// The 3600 entries are tenths of a degree scaled to 32767 and rounded: entry 450 is 45 degrees,
// 32767 * 0.70711 = 23169.8, stored as 23170.
TEST_F(PointCloudTest, SineTableEntries) {
  const std::pair<int, int16_t> cases[] = {{0, 0}, {450, 23170}, {900, 32767}, {1800, 0}, {2700, -32767},
                                           {1, 57}, {3599, -57}};
  for (auto [i, value] : cases) EXPECT_EQ(PointCloud.SinTable[i], value) << i;
}

// The radius is 65 pixels across and 131 lines down, because a pixel of 320x480 on a 4:3 screen is
// twice as wide as it is high. Each 900 entries make a quarter turn.
TEST_F(PointCloudTest, CirclePointsRunClockwiseFromTheTop) {
  BuildCircleShape();
  EXPECT_EQ(circle[0], (TargetPoint{160, 109}));
  EXPECT_EQ(circle[900], (TargetPoint{225, 240}));
  EXPECT_EQ(circle[1800], (TargetPoint{160, 371}));
  EXPECT_EQ(circle[2700], (TargetPoint{95, 240}));
}

TEST_F(PointCloudTest, AddStrokeStretchesAndLeavesTheEndPointOut) {
  std::vector<TargetPoint> shape(kCloudPoints, TargetPoint{-7, -7});
  AddStroke(0, 0, 100, 50, 0, 4, 1, shape.data());
  EXPECT_EQ(shape[0], (TargetPoint{0, 0}));
  // A quarter of the way y is 12.5, and the stretch by 12/5 makes it 30. Cutting it to 12 before
  // the stretch would give 28.
  EXPECT_EQ(shape[1], (TargetPoint{25, 30}));
  EXPECT_EQ(shape[2], (TargetPoint{50, 60}));
  EXPECT_EQ(shape[3], (TargetPoint{75, 90}));
  EXPECT_EQ(shape[4], (TargetPoint{-7, -7}));
}

TEST_F(PointCloudTest, AddStrokeWrapsAt3599AndCountZeroWritesNothing) {
  std::vector<TargetPoint> shape(kCloudPoints, TargetPoint{-7, -7});
  AddStroke(10, 10, 30, 10, 3599, 2, 1, shape.data());
  EXPECT_EQ(shape[3599], (TargetPoint{10, 24}));
  EXPECT_EQ(shape[0], (TargetPoint{20, 24}));
  EXPECT_EQ(shape[1], (TargetPoint{-7, -7}));
  const std::vector<TargetPoint> before = shape;
  AddStroke(10, 10, 30, 10, 5, 0, 1, shape.data());
  AddStroke(10, 10, 30, 10, 5, -3, 1, shape.data());
  EXPECT_EQ(shape, before);
  // The first entry is start * step; the step runs on modulo 3600.
  AddStroke(0, 0, 0, 0, 1000, 2, 3, shape.data());
  EXPECT_EQ(shape[3000], (TargetPoint{0, 0}));
  EXPECT_EQ(shape[3003], (TargetPoint{0, 0}));
}

TEST_F(PointCloudTest, StrokeFigureFillsEveryEntryInsideItsFrame) {
  // -1 lies outside the bounds checked below, so an entry no stroke writes fails the test.
  std::fill(stroke.begin(), stroke.end(), TargetPoint{-1, -1});
  BuildStrokeShape();
  for (int i = 0; i < kCloudPoints; ++i) {
    ASSERT_GE(stroke[i].x, 20) << i;
    ASSERT_LE(stroke[i].x, 280) << i;
    ASSERT_GE(stroke[i].y, 20 * 12 / 5) << i;
    ASSERT_LE(stroke[i].y, 170 * 12 / 5) << i;
  }
  // The first stroke starts at its first end point, stretched.
  EXPECT_EQ(stroke[0], (TargetPoint{230, 84}));
}

TEST_F(PointCloudTest, LineShapeIsShapeCWithALineAcrossLine216) {
  // Gives the source figure varied points, so the entries from 1050 on show that they were copied
  // index by index.
  for (int i = 0; i < kCloudPoints; ++i) shape_c[i] = {static_cast<int16_t>(i % 300), static_cast<int16_t>(i / 10)};
  BuildLineShape();
  // The first 1050 entries spread over 320 columns, a little over three to a pixel, so entries 0
  // to 3 share x = 0 and entry 4 is the first at x = 1.
  EXPECT_EQ(line[0], (TargetPoint{0, 216}));
  EXPECT_EQ(line[3], (TargetPoint{0, 216}));
  EXPECT_EQ(line[4], (TargetPoint{1, 216}));
  EXPECT_EQ(line[1049], (TargetPoint{319, 216}));
  for (int i = 1050; i < kCloudPoints; ++i) ASSERT_EQ(line[i], shape_c[i]) << i;
}

TEST_F(PointCloudTest, GridGathersExactlyOnTheCentreIn640Frames) {
  PlaceCloudGrid();
  EXPECT_EQ(cloud[1830].x, 160 << 16);
  EXPECT_EQ(cloud[1830].y, 240 << 16);
  EXPECT_EQ(cloud[0].x, -4940 * 65536);
  EXPECT_EQ(cloud[3599].y, 10100 * 65536);
  AimAboutCentre(160, 240, 0, 0, 640);
  EXPECT_EQ(cloud[1831].x, 330 << 16);
  // The distance is 160 - 330 = -170 pixels, and -170 * 65536 / 640 = -17408 with no remainder.
  // Grid distances are multiples of 170, so no rounding error builds up over the 640 frames.
  EXPECT_EQ(cloud[1831].dx, -17408);
  Move(640);
  for (int i = 0; i < kCloudPoints; ++i) {
    ASSERT_EQ(cloud[i].x, 160 << 16) << i;
    ASSERT_EQ(cloud[i].y, 240 << 16) << i;
  }
}

TEST_F(PointCloudTest, AimAboutCentreScalesTheSpread) {
  // s = 2 doubles the distance from the centre, s = 1 keeps the particle still.
  cloud[0] = {110 << 16, 250 << 16, 99, 99};
  AimAboutCentre(100, 200, 2, 1, 10);
  Move(10);
  EXPECT_EQ(cloud[0].x, 120 << 16);
  EXPECT_EQ(cloud[0].y, 250 << 16);
  EXPECT_EQ(cloud[0].dy, 0);
}

TEST_F(PointCloudTest, AimAtShapeLandsExactly) {
  cloud[0] = {160 << 16, 240 << 16, 0, 0};
  circle[0] = {225, 240};
  AimAtShape(circle.data(), 128);
  // 65 pixels in 128 frames: 65 * 65536 / 128 = 33280, again without a remainder.
  EXPECT_EQ(cloud[0].dx, 33280);
  EXPECT_EQ(cloud[0].dy, 0);
  Move(128);
  EXPECT_EQ(cloud[0].x, 225 << 16);
  EXPECT_EQ(cloud[0].y, 240 << 16);
}

TEST_F(PointCloudTest, AimAtShapeWrapsFarDistances) {
  // From x = 32000 to -32000 the 16.16 difference leaves 32 bits and wraps.
  cloud[0] = {32000 * 65536, 0, 0, 0};
  circle[0] = {-32000, 0};
  AimAtShape(circle.data(), 1);
  // -64000 wraps to +1536 pixels. The position wraps as well, so 32000 + 1536 = 33536 reads as
  // -32000 and the particle still arrives.
  EXPECT_EQ(cloud[0].dx, static_cast<int32_t>(static_cast<uint32_t>(-64000) << 16));
}

TEST_F(PointCloudTest, BlendTowardShapeHalvesWithFloor) {
  struct Case {
    int32_t x, dx, expected_dx;
  };
  // With the target at 0 and n = 1 the target term is -x.
  const Case cases[] = {{3, 0, -2}, {-3, 0, 1}, {4, 2, -1}, {0, -1, -1}, {0, 1, 0}};
  for (const Case& c : cases) {
    cloud[0] = {c.x, 0, c.dx, 0};
    shape_c[0] = {0, 0};
    BlendTowardShape(shape_c.data(), 1);
    EXPECT_EQ(cloud[0].dx, c.expected_dx) << c.x << " " << c.dx;
  }
}

TEST_F(PointCloudTest, RandomDifferenceIsSecondDrawMinusFirst) {
  pc.runtime().rand_seed = 12345;
  // Two statements fix the order of the draws. In a single subtraction the compiler could make
  // either call first.
  const int a = RandomBelow(4096);
  const int b = RandomBelow(4096);
  pc.runtime().rand_seed = 12345;
  EXPECT_EQ(RandomDifference(4096), b - a);
}

TEST_F(PointCloudTest, ScatterThenReverseReturnsEveryParticleToItsStart) {
  PlaceCloudGrid();
  AimAboutCentre(160, 240, 0, 0, 640);
  Move(600);  // somewhere on the way in, with fractions
  const std::vector<Particle> start = cloud;
  pc.runtime().rand_seed = 99;
  ScatterSteps(4096);
  int32_t largest = 0;
  for (const Particle& p : cloud) largest = std::max({largest, std::abs(p.dx), std::abs(p.dy)});
  // Two draws below 4096 differ by at most 4095, and the factor 256 makes that just under 16
  // pixels a frame.
  EXPECT_LE(largest, 4095 * 256);
  EXPECT_GT(largest, 3000 * 256);  // the burst really spreads
  EXPECT_EQ(cloud[0].dx % 256, 0);
  Move(8);
  EXPECT_NE(cloud[7].x, start[7].x);
  // Integer steps add without rounding, so negating them and moving the same 8 frames undoes the
  // burst to the last bit, fractions included.
  ReverseSteps();
  Move(8);
  for (int i = 0; i < kCloudPoints; ++i) {
    ASSERT_EQ(cloud[i].x, start[i].x) << i;
    ASSERT_EQ(cloud[i].y, start[i].y) << i;
  }
}

}  // namespace
