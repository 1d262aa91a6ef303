// Far memory: segment:offset access to the memory devices own (video
// memory, the BIOS data area). Offsets wrap within their segment.
#pragma once
#include <cstdint>

#include "machine/machine_core.h"

inline uint8_t PeekB(uint16_t segment, uint16_t offset) {
  return machine::Machine::Current().Read8(machine::Linear(segment, offset));
}
inline void PokeB(uint16_t segment, uint16_t offset, uint8_t value) {
  machine::Machine::Current().Write8(machine::Linear(segment, offset), value);
}
inline uint16_t PeekW(uint16_t segment, uint16_t offset) {
  if (offset == 0xFFFF) return static_cast<uint16_t>(PeekB(segment, offset) | PeekB(segment, 0) << 8);
  return machine::Machine::Current().Read16(machine::Linear(segment, offset));
}
inline void PokeW(uint16_t segment, uint16_t offset, uint16_t value) {
  if (offset == 0xFFFF) {
    PokeB(segment, offset, static_cast<uint8_t>(value));
    PokeB(segment, 0, static_cast<uint8_t>(value >> 8));
    return;
  }
  machine::Machine::Current().Write16(machine::Linear(segment, offset), value);
}
