// The three looks of one picture side by side, as F12 saves them from a
// window of a given size: a cut of the same place from each, at one output
// pixel per pixel, so that the pixel structure shows.
//
//   look_preview RAW.png WxH X,Y,W,H OUT_DIR
//     RAW.png   a frame as --screenshot writes it (its own size)
//     WxH       the window picture's size, e.g. 1280x960
//     X,Y,W,H   the part of that picture to keep
//   writes OUT_DIR/look-pixel.png, look-sharp.png and look-crt.png
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "host/record/png_file.h"
#include "host/sdl/window_screenshot.h"
#include "player/look/look.h"

namespace {

bool ReadFrame(const char* file, machine::Frame& frame) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file)) return false;
  image.format = PNG_FORMAT_BGRA;
  frame.width = static_cast<int>(image.width);
  frame.height = static_cast<int>(image.height);
  frame.pixels.resize(static_cast<size_t>(frame.width) * frame.height);
  if (!png_image_finish_read(&image, nullptr, frame.pixels.data(), 0, nullptr)) return false;
  for (uint32_t& p : frame.pixels) p &= 0xFFFFFF;  // 0x00RRGGBB, as the card hands it over
  return true;
}

machine::Frame Cut(const machine::Frame& picture, int x, int y, int w, int h) {
  machine::Frame cut;
  cut.width = w;
  cut.height = h;
  for (int row = y; row < y + h; ++row)
    for (int col = x; col < x + w; ++col) cut.pixels.push_back(picture.at(col, row));
  return cut;
}

}  // namespace

int main(int argc, char** argv) {
  int width = 0, height = 0, x = 0, y = 0, w = 0, h = 0;
  machine::Frame frame;
  if (argc != 5 || std::sscanf(argv[2], "%dx%d", &width, &height) != 2 ||
      std::sscanf(argv[3], "%d,%d,%d,%d", &x, &y, &w, &h) != 4 || width <= 0 || height <= 0 || x < 0 || y < 0 ||
      w <= 0 || h <= 0 || x + w > width || y + h > height) {
    std::fprintf(stderr, "use: look_preview RAW.png WxH X,Y,W,H OUT_DIR\n");
    return 2;
  }
  if (!ReadFrame(argv[1], frame)) {
    std::fprintf(stderr, "look_preview: cannot read %s\n", argv[1]);
    return 1;
  }
  for (player::Look look : {player::Look::kPixel, player::Look::kSharp, player::Look::kCrt}) {
    const machine::Frame shown = host::ShownPicture(frame, width, height, look);
    const std::filesystem::path out = std::filesystem::path(argv[4]) / ("look-" + player::LookName(look) + ".png");
    if (const host::Problem problem = host::WritePng(out, Cut(shown, x, y, w, h), "the picture")) {
      std::fprintf(stderr, "look_preview: %s\n", problem->c_str());
      return 1;
    }
  }
  return 0;
}
