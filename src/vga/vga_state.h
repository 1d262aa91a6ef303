// State of the VGA graphics unit, readable and writable by other units.
#pragma once
#include <cstdint>

using BankSwitchProcType = void (*)(uint16_t bank);

void NoBankSwitch(uint16_t bank);

struct VgaUnitState {
  uint16_t FrameSegment = 0;   // segment of the 64 KB window PutPixel writes into
  uint16_t BytesPerLine = 0;   // bytes per scan line of the current mode
  int32_t PageOffset = 0;      // added to every linear pixel address
  uint16_t CurrentBank = 0;    // 64 KB bank the window shows; nothing changes it
  BankSwitchProcType BankSwitchProc = nullptr;  // called on a bank change
};
inline VgaUnitState Vga{};

inline void ResetVgaUnitState() { Vga = VgaUnitState{}; }
