// The show's own song, built by the composer and compiled into the
// executable, so that a copied or installed binary plays the same show. The
// DOS folder shows it as "musiikki.s3m" unless the folder has its own or
// --music names another.
#pragma once
#include <cstdint>
#include <span>

#include "player/run_settings.h"

namespace host {

using player::kSongDosName;

std::span<const uint8_t> EmbeddedSong();

}  // namespace host
