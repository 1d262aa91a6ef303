// The show's own song, built by the composer and compiled into the
// executable, so that a copied or installed binary plays the same show. The
// DOS folder shows it as "musiikki.s3m" unless the folder has its own or
// --music names another.
#pragma once
#include <cstdint>
#include <span>

namespace host {

// The name the program opens its song by.
constexpr char kSongDosName[] = "musiikki.s3m";

std::span<const uint8_t> EmbeddedSong();

}  // namespace host
