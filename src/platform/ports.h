// Port input and output, as IN and OUT instructions do it.
#pragma once
#include <cstdint>

#include "machine/machine_core.h"

inline void OutPortB(uint16_t port, uint8_t value) { machine::Machine::Current().Out8(port, value); }
inline void OutPortW(uint16_t port, uint16_t value) { machine::Machine::Current().Out16(port, value); }
inline uint8_t InPortB(uint16_t port) { return machine::Machine::Current().In8(port); }
inline uint16_t InPortW(uint16_t port) { return machine::Machine::Current().In16(port); }
// A wait loop on a status port, as `repeat until (port[p] and mask) = want`
// makes it: reads the port until the bits of `mask` equal `want` and
// returns that read.
inline uint8_t InPortBUntil(uint16_t port, uint8_t mask, uint8_t want) {
  return machine::Machine::Current().In8Until(port, mask, want);
}
