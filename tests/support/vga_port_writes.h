// Writes a VGA register through its index port and the data port after it.
#pragma once
#include <cstdint>

#include "machine/machine.h"

namespace testing_support {

inline void WriteIndexed(machine::Machine& pc, uint16_t index_port, uint8_t index, uint8_t value) {
  pc.Out8(index_port, index);
  pc.Out8(static_cast<uint16_t>(index_port + 1), value);
}

}  // namespace testing_support
