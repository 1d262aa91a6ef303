// A machine for the parts: plain RAM at A000 timed as video memory, mode
// 13h line width, every module's state zeroed.
#pragma once
#include <algorithm>
#include <cstdint>

#include "frame/program_state.h"
#include "machine/machine.h"
#include "support/fake_devices.h"
#include "vga/mode_set.h"
#include "vga/put_pixel.h"

namespace test {

struct PartsMachine {
  PartsMachine() {
    ResetProgramState();
    InitVgaUnit();
    SetVideoMode(0x13);
  }
  uint8_t& at(uint32_t offset) { return video.at(offset); }
  void Fill(uint8_t value) { std::fill(video.bytes().begin(), video.bytes().end(), value); }
  void SetTicks(uint32_t ticks) { pc.bios().SetTicks(ticks); }

  machine::Machine pc;
  RamWindow video{pc, 0xA0000, 0x10000, pc.profile().vram_write8};
};

// Linear offset of (x, y) in mode 13h, wrapped into the 64 KB window.
constexpr uint16_t Offset(int x, int y) { return static_cast<uint16_t>(y * 320 + x); }

}  // namespace test
