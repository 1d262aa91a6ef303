#include "hidden/planar_screen.h"

#include "hidden/hidden_part.h"

#include "platform/cpu.h"
#include "platform/interrupts.h"
#include "platform/memory.h"
#include "platform/ports.h"
#include "vga/registers.h"

namespace {

constexpr uint8_t kMapMask = 0x02;       // sequencer: planes the CPU writes
constexpr uint8_t kReadMapSelect = 0x04;  // graphics controller: plane the CPU reads
constexpr uint8_t kAgedValue = 225;       // FadeTrails clears above this

// The arithmetic between the accesses, in instructions (the accesses charge
// their own bus time). A move adds the two 32-bit steps to the position in
// memory; every point takes the whole halves of its position, compares them
// with the screen's bounds and steps the loop; a plotted point works out its
// plane bit, the index word of the OUT and its byte address (y * 128 + x / 4).
// A faded byte adds the age, compares, branches and steps the loop; a line
// moves the address on by the pitch and tests the wrap.
constexpr uint32_t kMoveInstructions = 4;
constexpr uint32_t kPointInstructions = 8;
constexpr uint32_t kPlotInstructions = 10;
constexpr uint32_t kFadeByteInstructions = 5;
constexpr uint32_t kFadeLineInstructions = 4;

// Index and data in one word write, as OUT DX, AX does.
void WriteIndexed(uint16_t index_port, uint8_t index, uint8_t value) {
  OutPortW(index_port, static_cast<uint16_t>(index | value << 8));
}

inline void Plot(const Particle& p, uint8_t colour) {
  CpuWork(kPointInstructions);
  const uint16_t x = FixedToPixel(p.x);
  const uint16_t y = FixedToPixel(p.y);
  if (y >= kPlanarHeight || x >= kPlanarWidth) return;  // negative counts as large
  CpuWork(kPlotInstructions);
  WriteIndexed(vga_port::kSequencerIndex, kMapMask, static_cast<uint8_t>(1u << (x & 3)));
  PokeB(kGraphicsWindowSegment, static_cast<uint16_t>(y * kPlanarPitch + x / 4), colour);
}

}  // namespace

void UploadDacRange(const uint8_t* table, uint16_t first, uint16_t last) {
  // The beat flash writes DAC entry 0 from the timer interrupt through the
  // same index register: one interrupt between our index write and the last
  // data byte would send the rest of the burst to the wrong entries, so the
  // burst runs with interrupts held off (PUSHF; CLI ... POPF).
  const bool was_enabled = SaveAndDisableInterrupts();
  OutPortB(vga_port::kDacWriteIndex, static_cast<uint8_t>(first));
  for (uint32_t b = uint32_t{first} * 3; b < (uint32_t{last} + 1) * 3; ++b) OutPortB(vga_port::kDacData, table[b]);
  RestoreInterrupts(was_enabled);
}

void MoveAndPlot(Particle* cloud, uint16_t count, uint8_t colour) {
  for (uint16_t i = 0; i < count; ++i) {
    Particle& p = cloud[i];
    CpuWork(kMoveInstructions);
    p.x = WrapAdd(p.x, p.dx);
    p.y = WrapAdd(p.y, p.dy);
    Plot(p, colour);
  }
}

void PlotPoints(const Particle* cloud, uint16_t count, uint8_t colour) {
  for (uint16_t i = 0; i < count; ++i) Plot(cloud[i], colour);
}

void FadeTrails(uint16_t lines, uint8_t offset) {
  uint16_t line_start = Hidden.FadeCursor;
  for (int plane = 3; plane >= 0; --plane) {
    WriteIndexed(vga_port::kSequencerIndex, kMapMask, static_cast<uint8_t>(1u << plane));
    WriteIndexed(vga_port::kGraphicsIndex, kReadMapSelect, static_cast<uint8_t>(plane));
    line_start = Hidden.FadeCursor;
    for (uint16_t line = 0; line < lines; ++line) {
      CpuWork(kFadeLineInstructions + kFadeByteInstructions * kPlanarShownBytes);
      for (uint16_t b = 0; b < kPlanarShownBytes; ++b) {
        const auto at = static_cast<uint16_t>(line_start + b);
        if (static_cast<uint8_t>(PeekB(kGraphicsWindowSegment, at) + offset) > kAgedValue) PokeB(kGraphicsWindowSegment, at, 0);
      }
      line_start = static_cast<uint16_t>(line_start + kPlanarPitch);
      if (line_start >= kPlanarEnd) line_start = 0;
    }
  }
  Hidden.FadeCursor = line_start;
}
