// The time of day as DOS function 2Ch returns it.
#pragma once
#include <cstdint>

namespace machine {

struct DosTime {
  uint8_t hour, minute, second, hundredths;
};

}  // namespace machine
