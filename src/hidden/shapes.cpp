// The circle, the stroke figure and the line: the figures built from rules.
#include <algorithm>

#include "hidden/point_cloud.h"

void BuildCircleShape() {
  const auto& sin_table = PointCloud.SinTable;
  for (uint16_t i = 0; i < kCloudPoints; ++i) {
    // Half-axes 65 pixels and 131 lines: round on a 4:3 screen of 320x480.
    PointCloud.CircleShape[i].x = static_cast<int16_t>(160 + sin_table[i] / 500);
    PointCloud.CircleShape[i].y = static_cast<int16_t>(240 - sin_table[(i + 900) % kSinSteps] / 250);
  }
}

void AddStroke(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t start, int16_t count, uint16_t step,
               TargetShape shape) {
  // The stroke table is laid out for 200 lines; the screen has 480.
  y1 = static_cast<int16_t>(int32_t{y1} * 12 / 5);
  y2 = static_cast<int16_t>(int32_t{y2} * 12 / 5);
  uint32_t index = uint32_t{start} * step % kCloudPoints;
  if (count < 1) return;
  const auto width = static_cast<int16_t>(x2 - x1);
  const auto height = static_cast<int16_t>(y2 - y1);
  for (int16_t i = 0; i < count; ++i) {
    shape[index].x = static_cast<int16_t>(x1 + int32_t{width} * i / count);
    shape[index].y = static_cast<int16_t>(y1 + int32_t{height} * i / count);
    index = (index + step) % kCloudPoints;
  }
}

namespace {

struct Stroke {
  int16_t x1, y1, x2, y2;
  uint16_t start;
  int16_t count;
};

// The word MAZE over an underline, in a 200-line layout (stretched by 12/5).
// The starts and counts are fixed; a long leg of 300 points is drawn as one
// stroke or as three strokes of 100 that continue each other, so that every
// line of the figure carries about the same density of points.
constexpr Stroke kGlyphStrokes[] = {
    {230, 35, 230, 135, 0, 300},     // E: stem
    {230, 35, 280, 35, 300, 100},    // E: top arm
    {230, 85, 272, 85, 400, 100},    // E: middle arm
    {230, 135, 280, 135, 500, 100},  // E: bottom arm
    {90, 135, 98, 102, 600, 100},    // A: left leg, from the foot up
    {98, 102, 107, 68, 700, 100},
    {107, 68, 115, 35, 800, 100},
    {115, 35, 123, 68, 900, 100},  // A: right leg, from the apex down
    {123, 68, 132, 102, 1000, 100},
    {132, 102, 140, 135, 1100, 100},
    {99, 100, 131, 100, 1200, 100},   // A: bar
    {160, 35, 210, 35, 1300, 100},    // Z: top
    {210, 35, 160, 135, 1400, 300},   // Z: diagonal
    {160, 135, 210, 135, 1700, 200},  // Z: foot
    {20, 135, 20, 35, 1900, 300},     // M: left stem
    {20, 35, 45, 95, 2200, 200},      // M: left diagonal
    {70, 35, 70, 135, 2400, 300},     // M: right stem
    {45, 95, 70, 35, 2700, 200},      // M: right diagonal
    {20, 160, 280, 160, 2900, 700},   // underline
};
static_assert(std::size(kGlyphStrokes) == 19);

}  // namespace

void BuildStrokeShape() {
  for (const Stroke& s : kGlyphStrokes) AddStroke(s.x1, s.y1, s.x2, s.y2, s.start, s.count, 1, PointCloud.StrokeShape);
}

void BuildLineShape() {
  std::copy_n(PointCloud.ShapeC, kCloudPoints, PointCloud.LineShape);
  // 1050 points over the 320 columns of line 216, several per column.
  for (int32_t i = 0; i < 1050; ++i) PointCloud.LineShape[i] = {static_cast<int16_t>(i * 319 / 1049), 216};
}
