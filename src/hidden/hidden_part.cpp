#include "hidden/hidden_part.h"

#include "hidden/figures.h"
#include "hidden/planar_screen.h"
#include "platform/marker.h"
#include "platform/runtime.h"
#include "vga/fill.h"
#include "vga/mode_set.h"
#include "vga/palette.h"
#include "vga/registers.h"

namespace {

constexpr uint32_t kCloudBlockBytes = 64000;  // 57600 of it used
constexpr uint32_t kShapeBlockBytes = kCloudPoints * sizeof(TargetPoint);
static_assert(kShapeBlockBytes == 14400);
static_assert(kHiddenPartHeapBytes == kCloudBlockBytes + 5 * kShapeBlockBytes);
constexpr uint16_t kTrailLines = 17;  // FadeTrails lines per frame: all 480 in 28 or 29 frames

void SetPaletteEntry(uint16_t entry, uint8_t red, uint8_t green, uint8_t blue) {
  for (const uint16_t e : {entry, static_cast<uint16_t>(entry + 256)}) {
    Hidden.CloudPalette[e * 3] = red;
    Hidden.CloudPalette[e * 3 + 1] = green;
    Hidden.CloudPalette[e * 3 + 2] = blue;
  }
}

// One frame: draw, wait for the retrace, rotate the palette window, age the trails.
template <bool kMove>
void RunFrames(int16_t n) {
  for (int16_t frame = 0; frame < n; ++frame) {
    const auto colour = static_cast<uint8_t>(1 - Hidden.CloudFrame);
    if constexpr (kMove) {
      MoveAndPlot(PointCloud.ParticleCloud, kCloudPoints, colour);
    } else {
      PlotPoints(PointCloud.ParticleCloud, kCloudPoints, colour);
    }
    WaitRetrace();
    UploadDacRange(Hidden.CloudPalette.data() + Hidden.CloudFrame * 3, 1, 255);
    FadeTrails(kTrailLines, static_cast<uint8_t>(Hidden.CloudFrame - 1));
    ++Hidden.CloudFrame;
    MarkFrame();
  }
}

// Takes the six blocks in their order; a block that does not fit is
// run-time error 203.
void AllocateCloudAndShapes() {
  PointCloud.ParticleCloud = static_cast<Particle*>(HeapAllocate(kCloudBlockBytes));
  for (TargetShape* shape : {&PointCloud.CircleShape, &PointCloud.StrokeShape, &PointCloud.ShapeC,
                             &PointCloud.ShapeD, &PointCloud.LineShape}) {
    *shape = static_cast<TargetShape>(HeapAllocate(kShapeBlockBytes));
  }
}

void RunChoreography() {
  HoldFrames(64);  // one point waits at the centre
  AimAboutCentre(160, 240, 0, 0, 640);
  MoveFrames(640);  // the grid streams in
  AimAtShape(PointCloud.CircleShape, 128);
  MoveFrames(128);
  AimAtShape(PointCloud.StrokeShape, 64);
  MoveFrames(64);
  HoldFrames(256);
  ScatterSteps(4096);
  MoveFrames(8);  // burst apart...
  ReverseSteps();
  MoveFrames(8);  // ...and fall back exactly
  BlendTowardShape(PointCloud.ShapeC, 128);
  MoveFrames(64);
  BlendTowardShape(PointCloud.ShapeC, 96);
  MoveFrames(64);
  BlendTowardShape(PointCloud.ShapeC, 64);
  MoveFrames(64);
  AimAtShape(PointCloud.ShapeC, 32);
  MoveFrames(32);
  AimAtShape(PointCloud.LineShape, 32);
  MoveFrames(32);
  AimAtShape(PointCloud.ShapeD, 32);
  MoveFrames(32);
  HoldFrames(256);
  AimAboutCentre(160, 240, 0, 0, 128);
  MoveFrames(128);  // gather at the centre again
  HoldFrames(256);
}

}  // namespace

void SetPlanar320x480() {
  SetVideoMode(0x12);  // 640x480 timing at 60 Hz, screen cleared
  SetUnchained256();
  ModifyCrtcRegister(0x13, 0xFF, 0x40);  // offset 64: 128 bytes per line
  // Pixel values reach the DAC unchanged.
  for (uint8_t i = 0; i < 16; ++i) SetAttributePalette(i, i);
}

void FillCloudPalette() {
  for (uint16_t i = 2; i <= 15; ++i) {
    SetPaletteEntry(static_cast<uint16_t>(i * i), static_cast<uint8_t>(15 - i), static_cast<uint8_t>(31 - 2 * i),
                    static_cast<uint8_t>(31 - i * i * i / 128));
  }
  for (const uint16_t head : {uint16_t{0}, uint16_t{1}}) SetPaletteEntry(head, 63, 63, 63);
}

void MoveFrames(int16_t n) { RunFrames<true>(n); }

void HoldFrames(int16_t n) { RunFrames<false>(n); }

void HiddenPart() {
  BuildSinTable();
  SetPlanar320x480();
  RandomizeFromClock();
  AllocateCloudAndShapes();
  FillBytes(Hidden.CloudPalette.data(), static_cast<uint16_t>(Hidden.CloudPalette.size()), 0);
  BuildCircleShape();
  BuildStrokeShape();
  BuildShapeC();
  BuildShapeD();
  BuildLineShape();
  FillCloudPalette();
  Hidden.CloudFrame = 0;
  PlaceCloudGrid();
  RunChoreography();
}
