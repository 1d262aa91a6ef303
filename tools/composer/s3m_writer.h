#pragma once
// Packs a Module into the bytes of an S3M file.

#include <cstdint>
#include <vector>

#include "composer/module.h"

namespace composer {

// Largest sample the player accepts.
constexpr uint32_t kMaxSampleBytes = 65528;

// One pattern in packed form, starting with its length word (which counts itself).
std::vector<uint8_t> PackPattern(const Pattern& pattern);

std::vector<uint8_t> WriteS3m(const Module& module);

}  // namespace composer
