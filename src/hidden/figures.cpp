#include "hidden/figures.h"

namespace {

constexpr int16_t kCentreX = 160;
constexpr int16_t kCentreY = 240;

// A heart of size s, centred on the screen: a square standing on its corner
// (side 2s*sqrt2, tip at the bottom) with a half circle on each upper side.
// s is in lines; a pixel is two lines wide on the 4:3 screen, so horizontal
// distances are halved. count points from the tip, up the left side, over
// both lobes and down the right side back to the tip.
void AddHeart(int16_t s, uint16_t start, int16_t count, TargetShape shape) {
  const auto tip_y = static_cast<int16_t>(kCentreY + s * 565 / 256);  // 2.207 s below the centre
  const auto corner_y = static_cast<int16_t>(tip_y - 2 * s);
  const auto lobe_y = static_cast<int16_t>(tip_y - 3 * s);
  const auto lobe_rx = static_cast<int16_t>(s * 181 / 256);  // radius s * sqrt2, halved across
  const auto lobe_ry = static_cast<int16_t>(s * 362 / 256);
  const auto left_x = static_cast<int16_t>(kCentreX - s);
  const auto right_x = static_cast<int16_t>(kCentreX + s);
  // The points follow the outline's length: each side 2.83 s, each lobe 4.44 s.
  const auto side = static_cast<int16_t>(count * 1945 / 10000);
  const auto left_lobe = static_cast<int16_t>((count - 2 * side) / 2);
  const auto right_lobe = static_cast<int16_t>(count - 2 * side - left_lobe);

  uint16_t at = start;
  AddSegment(kCentreX, tip_y, left_x, corner_y, at, side, shape);
  at = static_cast<uint16_t>(at + side);
  AddArc(static_cast<int16_t>(kCentreX - s / 2), lobe_y, lobe_rx, lobe_ry, 2250, 4050, at, left_lobe, shape);
  at = static_cast<uint16_t>(at + left_lobe);
  AddArc(static_cast<int16_t>(kCentreX + s / 2), lobe_y, lobe_rx, lobe_ry, 3150, 4950, at, right_lobe, shape);
  at = static_cast<uint16_t>(at + right_lobe);
  AddSegment(right_x, corner_y, kCentreX, tip_y, at, side, shape);
}

// An eye: three rings inside each other, 250 points.
void AddEye(int16_t cx, int16_t cy, uint16_t start, TargetShape shape) {
  AddArc(cx, cy, 13, 26, 0, 3600, start, 120, shape);
  AddArc(cx, cy, 9, 17, 0, 3600, static_cast<uint16_t>(start + 120), 80, shape);
  AddArc(cx, cy, 4, 8, 0, 3600, static_cast<uint16_t>(start + 200), 50, shape);
}

}  // namespace

void AddArc(int16_t cx, int16_t cy, int16_t rx, int16_t ry, int32_t from, int32_t to, uint16_t start, int16_t count,
            TargetShape shape) {
  const auto& sin_table = PointCloud.SinTable;
  for (int16_t i = 0; i < count; ++i) {
    const int32_t turn = from + (to - from) * i / count;
    const auto angle = static_cast<uint16_t>((turn % kSinSteps + kSinSteps) % kSinSteps);
    const int16_t sine = sin_table[angle];
    const int16_t cosine = sin_table[(angle + 900) % kSinSteps];
    TargetPoint& p = shape[(start + i) % kCloudPoints];
    p.x = static_cast<int16_t>(cx + int32_t{sine} * rx / 32767);
    p.y = static_cast<int16_t>(cy - int32_t{cosine} * ry / 32767);
  }
}

void AddSegment(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t start, int16_t count, TargetShape shape) {
  for (int16_t i = 0; i < count; ++i) {
    TargetPoint& p = shape[(start + i) % kCloudPoints];
    p.x = static_cast<int16_t>(x1 + (int32_t{x2} - x1) * i / count);
    p.y = static_cast<int16_t>(y1 + (int32_t{y2} - y1) * i / count);
  }
}

void BuildShapeC() {
  // Entries 0..1049, the two inner hearts, are the ones LineShape takes away.
  AddHeart(42, 0, 700, PointCloud.ShapeC);
  AddHeart(22, 700, 350, PointCloud.ShapeC);
  AddHeart(64, 1050, 2550, PointCloud.ShapeC);
}

void BuildShapeD() {
  TargetShape face = PointCloud.ShapeD;
  AddEye(132, 185, 0, face);
  // The smile: three arcs below the centre, each from lower left to lower right.
  AddArc(kCentreX, 235, 50, 100, 2400, 1200, 250, 184, face);
  AddArc(kCentreX, 235, 48, 96, 2400, 1200, 434, 183, face);
  AddArc(kCentreX, 235, 46, 92, 2400, 1200, 617, 183, face);
  AddEye(188, 185, 800, face);
  // The outline, clockwise from the bottom like the outer heart.
  AddArc(kCentreX, kCentreY, 75, 150, 1800, 5400, 1050, 2550, face);
}
