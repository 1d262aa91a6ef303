// A machine for the parts: mode 13h set on the machine's VGA card, every
// module's state zeroed. `at` reaches the frame buffer as the CPU sees it
// in mode 13h (the card's chain-4 view of its planes).
#pragma once
#include <algorithm>
#include <cstdint>

#include "frame/program_state.h"
#include "machine/machine.h"
#include "vga/mode_set.h"
#include "vga/put_pixel.h"

namespace test {

struct PartsMachine {
  PartsMachine() {
    ResetProgramState();
    InitVgaUnit();
    SetVideoMode(0x13);
  }
  uint8_t& at(uint32_t offset) { return pc.vga().memory().chained()[offset & 0xFFFF]; }
  void Fill(uint8_t value) { std::fill(&at(0), &at(0) + 0x10000, value); }
  void SetTicks(uint32_t ticks) { pc.bios().SetTicks(ticks); }

  machine::Machine pc;
};

// Linear offset of (x, y) in mode 13h, wrapped into the 64 KB window.
constexpr uint16_t Offset(int x, int y) { return static_cast<uint16_t>(y * 320 + x); }

}  // namespace test
