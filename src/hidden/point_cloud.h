// The point cloud of the hidden part: 3600 particles in 16.16 fixed point,
// the figures they fly to, and the operations that set their per-frame steps.
//
// Positions and steps are signed 32-bit 16.16 values (high half = the whole
// pixel of the 320x480 screen). Every sum and difference wraps modulo 2^32,
// so the arithmetic runs on uint32_t where C++ would call overflow undefined.
#pragma once
#include <array>
#include <cstdint>

constexpr uint16_t kCloudPoints = 3600;  // particles, and entries of every figure
constexpr uint16_t kSinSteps = 3600;     // tenths of a degree in a full turn

// One point of the cloud, 16 bytes: position and step, 16.16 each.
struct Particle {
  int32_t x;
  int32_t y;
  int32_t dx;
  int32_t dy;
};
static_assert(sizeof(Particle) == 16);

// One entry of a figure: whole-pixel coordinates, 4 bytes. Entry i is where
// particle i goes.
struct TargetPoint {
  int16_t x;
  int16_t y;
  bool operator==(const TargetPoint&) const = default;
};
static_assert(sizeof(TargetPoint) == 4);

// A figure: kCloudPoints entries (14400 bytes) in a heap block.
using TargetShape = TargetPoint*;

struct PointCloudState {
  std::array<int16_t, kSinSteps> SinTable{};  // 32767 * sin(i tenths of a degree)
  Particle* ParticleCloud = nullptr;          // kCloudPoints records
  TargetShape CircleShape = nullptr;
  TargetShape StrokeShape = nullptr;
  TargetShape ShapeC = nullptr;
  TargetShape ShapeD = nullptr;
  TargetShape LineShape = nullptr;
};
inline PointCloudState PointCloud{};

inline void ResetPointCloudState() { PointCloud = PointCloudState{}; }

// Wrapping 32-bit arithmetic of the 16.16 values.
constexpr int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
// A whole pixel as 16.16 (fraction 0).
constexpr int32_t WholeToFixed(int16_t pixel) { return static_cast<int32_t>(pixel) * 65536; }
// The whole-pixel half of a 16.16 value, taken as unsigned (negative = large).
constexpr uint16_t FixedToPixel(int32_t value) { return static_cast<uint16_t>(static_cast<uint32_t>(value) >> 16); }

// --- figures ---------------------------------------------------------------
void BuildSinTable();
// An ellipse that looks round on the 320x480 screen, clockwise from the top.
void BuildCircleShape();
// count points from (x1, y1) towards (x2, y2), the end point itself left out,
// at entries start * step, + step, ... (mod 3600). The y values are laid out
// for 200 lines and stretched by 12/5 to the 480.
void AddStroke(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t start, int16_t count, uint16_t step,
               TargetShape shape);
// The row of glyphs, 19 strokes.
void BuildStrokeShape();
// ShapeC with its first 1050 entries laid out as a horizontal line.
void BuildLineShape();

// --- steering: one pass over the cloud each ---------------------------------
// The far-flung 60 x 60 grid; only particle 1830 lies on the screen.
void PlaceCloudGrid();
// Steps that reach the figure in n moving frames.
void AimAtShape(TargetShape shape, int32_t n);
// Steps half-way between the present ones and those of AimAtShape (floor).
void BlendTowardShape(TargetShape shape, int32_t n);
// Steps that take every particle to centre + s * (position - centre) in n frames.
void AimAboutCentre(int16_t cx, int16_t cy, int16_t sx, int16_t sy, int16_t n);
// b - a of two draws RandomBelow(n), in -(n-1)..n-1.
int16_t RandomDifference(uint16_t n);
// Random steps of up to (n-1)/256 pixel per frame on each axis.
void ScatterSteps(uint16_t n);
// Every step negated: the cloud retraces its path.
void ReverseSteps();
