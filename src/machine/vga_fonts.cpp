/*
 * Fills the two glyph tables from PSF1 font files. The first call of SystemFonts runs
 * LoadSystemFonts, which calls LoadPsf1 once per file and turns a false return into an exception.
 * LoadPsf1 checks header and size before it copies, so a failed load leaves the caller's buffer as
 * it was.
 */
#include "machine/vga_fonts.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "machine/font_file.h"

namespace machine {
namespace {

constexpr uint8_t kPsf1Magic0 = 0x36;
constexpr uint8_t kPsf1Magic1 = 0x04;
constexpr char kFontPackage[] = "console-data";

// Code page 865 -> 437: the three characters the 8x8 font takes elsewhere.
struct Borrowed {
  uint8_t cp437, cp850;
};
constexpr Borrowed kFromCp850[] = {{0x9B, 0xBD}, {0x9D, 0xBE}, {0xAF, 0xAF}};  // cent, yen, right guillemet

std::string FontPath(const char* name) { return std::string(kConsoleFontDir) + "/" + name; }

VgaFonts LoadSystemFonts() {
  VgaFonts fonts;
  std::string error;
  auto need = [&](const char* name, int height, uint8_t* glyphs) {
    if (!LoadPsf1(FontPath(name), height, glyphs, 256, &error))
      throw std::runtime_error(error + " (the fonts come from the Debian package " + kFontPackage +
                               ": apt-get install " + kFontPackage + ")");
  };
  need("default8x16.psf.gz", 16, fonts.glyph8x16[0].data());
  need("cp865-8x8.psf.gz", 8, fonts.glyph8x8[0].data());
  std::vector<uint8_t> cp850(256 * 8);
  need("cp850-8x8.psf.gz", 8, cp850.data());
  for (const Borrowed& b : kFromCp850) {
    // Glyph 0x9B, for example, takes bytes 0xBD * 8 = 1512 to 1519 of cp850.
    for (int line = 0; line < 8; ++line) fonts.glyph8x8[b.cp437][line] = cp850[b.cp850 * 8 + line];
  }
  return fonts;
}

}  // namespace

bool LoadPsf1(const std::string& path, int height, uint8_t* glyphs, int count, std::string* error) {
  std::vector<uint8_t> file;
  if (!ReadFontFile(path, &file, error)) return false;
  constexpr size_t kHeader = 4;
  // The size is tested first so that the header bytes can be indexed. Byte 3 is the glyph height.
  if (file.size() < kHeader || file[0] != kPsf1Magic0 || file[1] != kPsf1Magic1 || file[3] != height) {
    *error = "font file " + path + " is not a PSF1 font of height " + std::to_string(height);
    return false;
  }
  const size_t bytes = static_cast<size_t>(count) * static_cast<size_t>(height);
  // Longer files are accepted: 256 glyphs of 16 lines need 4 + 4096 bytes, and whatever follows is
  // ignored.
  if (file.size() < kHeader + bytes) {
    *error = "font file " + path + " ends early";
    return false;
  }
  std::copy(file.begin() + kHeader, file.begin() + static_cast<std::ptrdiff_t>(kHeader + bytes), glyphs);
  return true;
}

const VgaFonts& SystemFonts() {
  // If loading throws, the static stays uninitialised and the next call tries again.
  static const VgaFonts fonts = LoadSystemFonts();
  return fonts;
}

}  // namespace machine
