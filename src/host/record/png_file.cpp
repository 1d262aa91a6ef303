#include "host/record/png_file.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "host/run/output_file.h"

namespace host {
namespace {

// The frame as PNG bytes; empty when libpng refuses it (`why` says why).
std::vector<uint8_t> EncodePng(const machine::Frame& frame, std::string& why) {
  std::vector<uint8_t> rgb(static_cast<size_t>(frame.width) * frame.height * 3);
  for (size_t i = 0; i < static_cast<size_t>(frame.width) * frame.height; ++i) {
    const uint32_t p = frame.pixels[i];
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
  // Room for the largest PNG the picture can make, so one pass encodes it.
  std::vector<uint8_t> png(PNG_IMAGE_PNG_SIZE_MAX(image));
  png_alloc_size_t size = png.size();
  if (png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), frame.width * 3, nullptr)) {
    png.resize(size);
  } else {
    png.clear();
  }
  if (png.empty()) why = image.message[0] ? image.message : "the picture cannot be encoded";
  png_image_free(&image);
  return png;
}

}  // namespace

Problem WritePng(const std::filesystem::path& file, const machine::Frame& frame, const std::string& label) {
  if (frame.width <= 0 || frame.height <= 0 || frame.pixels.size() < static_cast<size_t>(frame.width) * frame.height)
    return "cannot write " + label + " '" + ShownPath(file) + "': no picture to write";
  std::string why;
  const std::vector<uint8_t> png = EncodePng(frame, why);
  if (png.empty()) return "cannot write " + label + " '" + ShownPath(file) + "': " + why;
  OutputFile out;
  if (Problem p = out.Open(file, label)) return p;
  out.Write(png.data(), png.size());
  if (Problem p = out.Close()) {
    out.Discard();  // a file we created and could not fill; a device or link stays
    return p;
  }
  return std::nullopt;
}

}  // namespace host
