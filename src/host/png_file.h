// A frame as a PNG file, at the frame's own pixel size.
#pragma once
#include <filesystem>
#include <string>

#include "machine/frame_sink.h"

namespace host {

// Returns false (and says why in `error`) when the file cannot be written.
bool WritePng(const std::filesystem::path& file, const machine::Frame& frame, std::string* error);

}  // namespace host
