// The master 8259's command port, as the interrupt handlers use it.
#pragma once
#include <cstdint>

namespace pic_port {
constexpr uint16_t kCommand = 0x20;
constexpr uint8_t kNonSpecificEoi = 0x20;  // OCW2: end the highest interrupt in service
}  // namespace pic_port
