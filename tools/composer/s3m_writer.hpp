#pragma once
// Packs a Module into the bytes of an S3M file.

#include <cstdint>
#include <vector>

#include "composer/module.hpp"

namespace composer {

// Largest sample the player accepts.
constexpr uint32_t kMaxSampleBytes = 65528;

// One pattern in packed form, starting with its length word (which counts itself).
std::vector<uint8_t> pack_pattern(const Pattern& pattern);

std::vector<uint8_t> write_s3m(const Module& module);

}  // namespace composer
