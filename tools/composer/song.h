#pragma once
// The show's song, "Sykkiva Valo": about two minutes in A minor.

#include <cstdint>
#include <vector>

#include "composer/module.h"

namespace composer {

Module ComposeSong();

// The finished musiikki.s3m, byte for byte.
std::vector<uint8_t> ComposeMusiikki();

}  // namespace composer
