// The BIOS fonts: 8x16 glyphs for the text mode (loaded into plane 2 by the
// mode set) and 8x8 glyphs for the graphics-mode teletype, both in code page
// 437 order.
//
// They are read at run time from Debian's console-data package: the 8x16
// font is default8x16.psf.gz; the 8x8 font is cp865-8x8.psf.gz, whose code
// page differs from 437 in three places (0x9B, 0x9D, 0xAF), which are taken
// from cp850-8x8.psf.gz (its 0xBD, 0xBE and 0xAF). A missing or malformed
// file is an error naming the file and the package to install.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace machine {

struct VgaFonts {
  std::array<std::array<uint8_t, 16>, 256> glyph8x16{};
  std::array<std::array<uint8_t, 8>, 256> glyph8x8{};
};

constexpr char kConsoleFontDir[] = "/usr/share/consolefonts";

// Loaded once per process; throws std::runtime_error when a file is missing.
const VgaFonts& SystemFonts();

// One PSF1 font (gzip-compressed or plain): `glyphs` x `height` bytes, or an
// error message in `error`.
bool LoadPsf1(const std::string& path, int height, uint8_t* glyphs, int count, std::string* error);

}  // namespace machine
