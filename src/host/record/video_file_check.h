// Whether a video file the helper says it finished is really there and
// whole: ffmpeg can exit 0 after a failed trailer (its folder removed under
// it, a full disk), leaving no file or one that does not play.
#pragma once
#include <filesystem>

#include "host/cli/problem.h"

namespace host {

enum class VideoContainer { kMp4, kMatroska };

// The container a --record name asks for by its ending (.mp4, .mkv, any
// case), or nothing for any other name.
std::optional<VideoContainer> ContainerForName(const std::filesystem::path& file);

// Nothing when `file` is a complete file of `container`: an MP4 whose
// top-level boxes fill the file and include its index (moov) and data
// (mdat); a Matroska file whose segment has a known size that ends where
// the file ends. Otherwise what is wrong, as the rest of a sentence
// ("is missing", "is cut short").
Problem IncompleteVideo(const std::filesystem::path& file, VideoContainer container);

}  // namespace host
