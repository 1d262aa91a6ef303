#pragma once
// The show's song, "Sykkiva Valo": about two minutes in A minor.

#include <cstdint>
#include <vector>

#include "composer/module.hpp"

namespace composer {

Module compose_song();

// The finished musiikki.s3m, byte for byte.
std::vector<uint8_t> compose_musiikki();

}  // namespace composer
