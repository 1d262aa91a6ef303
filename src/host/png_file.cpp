/*
 * Repacks a frame's 32-bit pixels into three bytes each and hands them to libpng's simplified
 * write call. `error` must point to a string, as each failure path assigns to it.
 */
#include "host/png_file.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace host {

bool WritePng(const std::filesystem::path& file, const machine::Frame& frame, std::string* error) {
  // A pixel buffer shorter than width x height is refused, because the loop below would read past
  // its end.
  if (frame.width <= 0 || frame.height <= 0 || frame.pixels.size() < static_cast<size_t>(frame.width) * frame.height) {
    *error = "no picture to write";
    return false;
  }
  std::vector<uint8_t> rgb(static_cast<size_t>(frame.width) * frame.height * 3);
  for (size_t i = 0; i < static_cast<size_t>(frame.width) * frame.height; ++i) {
    const uint32_t p = frame.pixels[i];
    // A pixel of 0x00112233 becomes the bytes 11, 22, 33, the order PNG_FORMAT_RGB expects.
    rgb[3 * i] = static_cast<uint8_t>(p >> 16);
    rgb[3 * i + 1] = static_cast<uint8_t>(p >> 8);
    rgb[3 * i + 2] = static_cast<uint8_t>(p);
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(frame.width);
  image.height = static_cast<png_uint_32>(frame.height);
  image.format = PNG_FORMAT_RGB;
  image.flags = PNG_IMAGE_FLAG_FAST;  // a run may write thousands of frames
  // The positive row stride means that the first row in memory is the top of the picture.
  if (!png_image_write_to_file(&image, file.c_str(), 0, rgb.data(), frame.width * 3, nullptr)) {
    *error = image.message[0] ? image.message : "cannot write the file";
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace host
