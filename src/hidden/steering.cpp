// The steering operations: each sets the per-frame step of every particle in
// one pass over the cloud, with integer 16.16 arithmetic.
#include "hidden/point_cloud.h"
#include "platform/cpu.h"
#include "platform/runtime.h"

namespace {

// The arithmetic of one particle in each pass, in instructions. A 32-bit
// signed division takes about 43 clocks on a 486, some 20 instructions'
// worth; each pass does its coordinates in turn around its loads, shifts,
// subtractions and stores.
constexpr uint32_t kDivide = 20;
constexpr uint32_t kGridInstructions = 2 * kDivide + 12;    // i mod 60 and i div 60, two multiplies
constexpr uint32_t kAimInstructions = 2 * (kDivide + 6);    // target to 16.16, difference, divide
constexpr uint32_t kBlendInstructions = 2 * (kDivide + 8);  // and the sum with the old step, halved
constexpr uint32_t kAboutInstructions = 2 * (2 * kDivide + 6);  // a 64-bit product, then the divide
constexpr uint32_t kScatterInstructions = 2 * 4;            // difference of two draws, scaled
constexpr uint32_t kReverseInstructions = 2 * 2;            // both steps negated in place

}  // namespace

void PlaceCloudGrid() {
  for (uint16_t i = 0; i < kCloudPoints; ++i) {
    Particle& p = PointCloud.ParticleCloud[i];
    CpuWork(kGridInstructions);
    // Pitch 170 x 340 pixels: all but the middle particle start far off the screen.
    p.x = WholeToFixed(static_cast<int16_t>((i % 60 - 30) * 170 + 160));
    p.y = WholeToFixed(static_cast<int16_t>((i / 60 - 30) * 340 + 240));
  }
}

void AimAtShape(TargetShape shape, int32_t n) {
  for (uint16_t i = 0; i < kCloudPoints; ++i) {
    Particle& p = PointCloud.ParticleCloud[i];
    CpuWork(kAimInstructions);
    p.dx = WrapSub(WholeToFixed(shape[i].x), p.x) / n;
    p.dy = WrapSub(WholeToFixed(shape[i].y), p.y) / n;
  }
}

void BlendTowardShape(TargetShape shape, int32_t n) {
  for (uint16_t i = 0; i < kCloudPoints; ++i) {
    Particle& p = PointCloud.ParticleCloud[i];
    CpuWork(kBlendInstructions);
    // Halving by an arithmetic shift: floor, so -3 becomes -2.
    p.dx = WrapAdd(WrapSub(WholeToFixed(shape[i].x), p.x) / n, p.dx) >> 1;
    p.dy = WrapAdd(WrapSub(WholeToFixed(shape[i].y), p.y) / n, p.dy) >> 1;
  }
}

namespace {

// (offset * factor) / n with a 64-bit product; the quotient keeps its low 32 bits.
int32_t ScaledStep(int32_t offset, int32_t factor, int16_t n) {
  const int64_t product = int64_t{offset} * factor;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(product / n)));
}

}  // namespace

void AimAboutCentre(int16_t cx, int16_t cy, int16_t sx, int16_t sy, int16_t n) {
  for (uint16_t i = 0; i < kCloudPoints; ++i) {
    Particle& p = PointCloud.ParticleCloud[i];
    CpuWork(kAboutInstructions);
    p.dx = ScaledStep(WrapSub(p.x, WholeToFixed(cx)), int32_t{sx} - 1, n);
    p.dy = ScaledStep(WrapSub(p.y, WholeToFixed(cy)), int32_t{sy} - 1, n);
  }
}

int16_t RandomDifference(uint16_t n) {
  const uint16_t a = RandomBelow(n);
  const uint16_t b = RandomBelow(n);
  return static_cast<int16_t>(b - a);
}

void ScatterSteps(uint16_t n) {
  for (uint16_t i = 0; i < kCloudPoints; ++i) {
    Particle& p = PointCloud.ParticleCloud[i];
    CpuWork(kScatterInstructions);
    p.dx = int32_t{RandomDifference(n)} * 256;
    p.dy = int32_t{RandomDifference(n)} * 256;
  }
}

void ReverseSteps() {
  for (uint16_t i = 0; i < kCloudPoints; ++i) {
    Particle& p = PointCloud.ParticleCloud[i];
    CpuWork(kReverseInstructions);
    p.dx = WrapSub(0, p.dx);
    p.dy = WrapSub(0, p.dy);
  }
}
