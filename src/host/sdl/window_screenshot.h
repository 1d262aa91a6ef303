// F12 in the window: the picture on the screen saved twice, as the raw
// frame at its own size and as the 4:3 picture at the size the window shows
// it, in the window's look, into $XDG_PICTURES_DIR/beatflash, or the
// current folder when XDG_PICTURES_DIR is not set. Each path is printed once.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "machine/frame_sink.h"
#include "player/look/look.h"

namespace host {

// $XDG_PICTURES_DIR/beatflash, or the current folder ("").
std::filesystem::path ScreenshotFolder();
// `frame` scaled to width x height, each output pixel the nearest source one.
machine::Frame ScaleNearest(const machine::Frame& frame, int width, int height);
// `frame` as the window shows it at width x height in `look`.
machine::Frame ShownPicture(const machine::Frame& frame, int width, int height, player::Look look);
// Writes both pictures; returns the paths written, and says on standard
// error what was written or why not.
std::vector<std::filesystem::path> SaveWindowScreenshots(const machine::Frame& frame, double show_seconds,
                                                         int shown_width, int shown_height, player::Look look);

}  // namespace host
