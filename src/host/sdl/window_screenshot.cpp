/*
 * Saves one frame as two PNG files, the raw picture and a copy stretched to the size shown. Folder
 * and names are settled first, then the two writes run one after the other. A failed write is
 * printed and its path left out of the result, but it does not stop the other write.
 */
#include "host/sdl/window_screenshot.h"

#include <cstdlib>
#include <system_error>

#include "host/record/png_file.h"
#include "host/cli/problem.h"
#include "player/window_title.h"

namespace host {

std::filesystem::path ScreenshotFolder() {
  const char* pictures = std::getenv("XDG_PICTURES_DIR");
  // Unset and empty count alike: the empty path joined with a file name stays relative, so the
  // file lands in the current folder.
  if (!pictures || !*pictures) return {};
  return std::filesystem::path(pictures) / "beatflash";
}

machine::Frame ScaleNearest(const machine::Frame& frame, int width, int height) {
  machine::Frame out;
  out.width = width;
  out.height = height;
  out.refresh_hz = frame.refresh_hz;
  out.number = frame.number;
  out.time = frame.time;
  out.pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    // Multiplying before dividing, in 64 bits, rounds down and stays inside the source: 200 rows
    // to 240 take row 5 for y = 6 and row 199 for y = 239.
    const int sy = static_cast<int>(static_cast<int64_t>(y) * frame.height / height);
    const uint32_t* row = frame.pixels.data() + static_cast<size_t>(sy) * frame.width;
    uint32_t* dst = out.pixels.data() + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) dst[x] = row[static_cast<int64_t>(x) * frame.width / width];
  }
  return out;
}

std::vector<std::filesystem::path> SaveWindowScreenshots(const machine::Frame& frame, double show_seconds,
                                                         int shown_width, int shown_height) {
  std::vector<std::filesystem::path> written;
  if (frame.pixels.empty()) return written;
  const std::filesystem::path folder = ScreenshotFolder();
  if (!folder.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
      PrintMessage("cannot save the screenshot: cannot make the folder '" + folder.string() + "': " + ec.message());
      return written;
    }
  }
  const std::string name = player::ScreenshotName(show_seconds);
  // Relies on ScreenshotName ending in a four-character extension; the size goes in before it, as
  // in -1280x960.png.
  const std::string stem = name.substr(0, name.size() - 4);  // without ".png"
  const std::filesystem::path raw = folder / name;
  const std::filesystem::path shown =
      folder / (stem + "-" + std::to_string(shown_width) + "x" + std::to_string(shown_height) + ".png");
  auto save = [&written](const std::filesystem::path& path, const machine::Frame& picture) {
    if (const Problem problem = WritePng(path, picture, "the screenshot")) {
      PrintMessage(*problem);
    } else {
      PrintMessage("saved " + path.string());
      written.push_back(path);
    }
  };
  save(raw, frame);
  if (shown_width > 0 && shown_height > 0) save(shown, ScaleNearest(frame, shown_width, shown_height));
  return written;
}

}  // namespace host
