// A frame as a PNG file, at the frame's own pixel size.
#pragma once
#include <filesystem>
#include <string>

#include "host/cli/problem.h"
#include "machine/frame_sink.h"

namespace host {

// The picture is encoded in memory and then written through OutputFile, so
// a failed write leaves a device node or a link where it was; only a file
// this call created is removed again. `label` names the file in the
// problem ("--screenshot").
Problem WritePng(const std::filesystem::path& file, const machine::Frame& frame, const std::string& label);

}  // namespace host
