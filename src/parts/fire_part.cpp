#include "parts/fire_part.h"

#include <cstring>

#include "parts/screen.h"
#include "platform/cpu.h"
#include "platform/marker.h"
#include "platform/runtime.h"
#include "vga/put_pixel.h"

namespace {

constexpr int kFireTop = 150;  // screen row of fire row 0
constexpr int kSeedRows[] = {34, 35};
constexpr uint16_t kSeedRange = 255;  // seeds 0..254
// Main-memory work of a frame: the field copy is a string move of one word
// per instruction; a mean is three indexed loads, two adds, a division
// (about 27 clocks on a 486) and a store; a drawn cell sets up its call.
constexpr uint32_t kCopyInstructions = sizeof(FireGrid) / 2;
constexpr uint32_t kMeanInstructions = 24;
constexpr uint32_t kDrawCellInstructions = 6;

}  // namespace

void FireInit() {
  for (int c = 0; c < kFireColumns; ++c) {
    for (int r = 0; r < kFireRows - 1; ++r) Fire.FireField[c][r] = 0;
  }
  // Overwritten by the first seed copy before anything is drawn, but drawn
  // from the generator all the same, which shifts what follows.
  for (int c = 0; c < kFireColumns; ++c) {
    for (int r : kSeedRows) Fire.FireField[c][r] = static_cast<int16_t>(RandomBelow(kSeedRange));
  }
}

void FireSeed() {
  for (int c = 0; c < kFireColumns; ++c) {
    for (int r : kSeedRows) Fire.FireNext[c][r] = static_cast<int16_t>(RandomBelow(kSeedRange));
  }
  std::memcpy(Fire.FireField, Fire.FireNext, sizeof(FireGrid));
  CpuWork(kCopyInstructions);
}

void FireSpread() {
  for (int c = 1; c < kFireColumns - 1; ++c) {
    for (int r = 1; r < kFireRows - 1; ++r) {
      const int sum = Fire.FireField[c - 1][r] + Fire.FireField[c + 1][r] + Fire.FireField[c][r + 1];
      Fire.FireNext[c][r] = static_cast<int16_t>(sum / 3);
    }
    CpuWork(kMeanInstructions * (kFireRows - 2));
  }
}

// Column 320 is plotted at x = 320, which the linear addressing puts into
// column 0 of the next row, over what column 0 drew there.
void FireDraw() {
  for (int c = 0; c < kFireColumns; ++c) {
    CpuWork(kDrawCellInstructions * kFireRows);
    // A pixel a cell, down the column (no interrupt handler touches the field).
    uint8_t colours[kFireRows];
    for (int r = 0; r < kFireRows; ++r) colours[r] = static_cast<uint8_t>(Fire.FireField[c][r]);
    PutPixelColumn(static_cast<uint16_t>(c), kFireTop, colours, kFireRows);
  }
}

void FirePart() {
  PartTicks ticks = StartPartTicks();
  FireInit();
  do {
    FireSeed();
    FireSpread();
    FireDraw();
    MarkFrame();
  } while (!TicksPast(ticks, kFireTicks));
}
