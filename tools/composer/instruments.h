#pragma once
// The song's instruments, synthesized from scratch.

#include <vector>

#include "composer/module.h"

namespace composer {

// Instrument numbers as the patterns use them (1-based, in file order).
enum Instrument : uint8_t {
  kKick = 1,
  kSnare,
  kClosedHat,
  kOpenHat,
  kCymbal,
  kBass,
  kLead,
  kPad,
  kPluck,
  kWind,
};

// All instruments in file order.
std::vector<Sample> MakeInstruments();

}  // namespace composer
