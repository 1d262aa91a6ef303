// Whole headless runs of small drawing programs through the host: the PNGs
// of --frames and --screenshot hold the display's own pixels.
#include <gtest/gtest.h>

#include <png.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/record/frame_capture.h"
#include "host/cli/options.h"
#include "host/run/show.h"
#include "machine/machine.h"
#include "machine/vga_modes.h"
#include "platform/pc.h"
#include "support/png_read.h"

namespace {

namespace fs = std::filesystem;

using testing_support::Png;
using testing_support::ReadPng;

// Runs small drawing programs through host::RunShow without a window, then reads the PNGs back and
// compares single pixels with the colours the program put there. Each test starts from an emptied
// folder, so a picture left by an earlier run can neither satisfy a check nor add to a count. The
// programs hold a picture with DelayMs, and a screenshot time must fall inside that wait: change
// one and the other has to follow.
fs::path FreshDir(const std::string& name) {
  const fs::path dir = fs::path(BEATFLASH_BINARY_DIR) / "test_output" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Every colour of the palette in a 16 x 16 grid of 20 x 12 blocks, a line
// of text under it, one second on screen.
constexpr int kBlockW = 20, kBlockH = 12;
void PaletteProgram() {
  BiosSetVideoMode(0x13);
  for (uint16_t y = 0; y < 192; ++y) {
    for (uint16_t x = 0; x < 320; ++x) PokeB(0xA000, static_cast<uint16_t>(y * 320 + x), static_cast<uint8_t>((y / kBlockH) * 16 + x / kBlockW));
  }
  // Row 25 of 8-pixel text rows is pixel rows 192 to 199, just below the blocks, which end at row
  // 191.
  const char text[] = "\x1b[25;1HPalette of mode 13h";
  uint16_t written = 0;
  DosWrite(kDosStdout, reinterpret_cast<const uint8_t*>(text), sizeof text - 1, &written);
  DelayMs(1000);
}

TEST(Capture, FramesAndScreenshotsHoldTheDefaultPaletteExactly) {
  const fs::path dir = FreshDir("palette");
  host::Options o;
  o.headless = true;
  o.quiet = true;
  o.frames_dir = dir / "frames";
  fs::create_directories(*o.frames_dir);
  o.screenshots = {{0.5, dir / "half.png"}};
  ASSERT_EQ(host::RunShow(o, &PaletteProgram), 0);

  const Png shot = ReadPng(dir / "half.png");
  ASSERT_EQ(shot.width, 320);
  ASSERT_EQ(shot.height, 200);
  const auto palette = machine::DefaultPalette256();
  for (int c = 0; c < 256; ++c) {
    // Samples the middle of a block: colour 33 is column 1 of row 2, so it is read at x = 30, y =
    // 30.
    const int x = (c % 16) * kBlockW + kBlockW / 2, y = (c / 16) * kBlockH + kBlockH / 2;
    const auto& e = palette[c];
    ASSERT_EQ(shot.at(x, y), machine::DacRgb(e.r, e.g, e.b)) << "colour " << c;
  }
  EXPECT_EQ(shot.at(5, 5), 0x000000u);
  EXPECT_EQ(shot.at(5, 2 * kBlockH + 5), 0x0000FFu) << "colour 32 = (0, 0, 63) as 8-bit";
  // The text row shows colour 7 somewhere in its first cell and nothing else.
  bool lit = false;
  for (int y = 192; y < 200; ++y) {
    for (int x = 0; x < 8; ++x) {
      const uint32_t p = shot.at(x, y);
      EXPECT_TRUE(p == 0 || p == machine::DacRgb(42, 42, 42)) << x << "," << y;
      lit |= p != 0;
    }
  }
  EXPECT_TRUE(lit);

  // One PNG per frame at 70 a second, numbered in order.
  size_t count = 0;
  for (const auto& entry : fs::directory_iterator(*o.frames_dir)) count += entry.path().extension() == ".png";
  EXPECT_GE(count, 69u);
  EXPECT_LE(count, 72u);
  EXPECT_EQ(host::FrameFileName(123), "frame_000123.png");
  const Png last = ReadPng(*o.frames_dir / host::FrameFileName(60));
  EXPECT_EQ(last.width, 320);
  EXPECT_EQ(last.at(5, 2 * kBlockH + 5), 0x0000FFu);
}

// Mode 3 text through the run-time console, then the planar 320x480 mode.
void TextThenPlanarProgram() {
  ConsoleWriteLine("Console text in mode 3");
  DelayMs(100);
  BiosSetVideoMode(0x12);
  // Replaces the bits in mask and keeps the others: they are cleared first, so the XOR sets them
  // to value. Mask 0x60 with value 0x40 leaves bit 6 set and bit 5 clear. A value with bits
  // outside mask would flip those instead.
  auto modify = [](uint16_t index_port, uint8_t index, uint8_t mask, uint8_t value) {
    OutPortB(index_port, index);
    const uint8_t old = InPortB(static_cast<uint16_t>(index_port + 1));
    OutPortB(static_cast<uint16_t>(index_port + 1), static_cast<uint8_t>((old & ~mask) ^ value));
  };
  // Reading 0x3DA makes the next write to 0x3C0 an index. Index 0x30 is register 0x10 with bit 5
  // set, which keeps the display on; reading 0x3C1 does not flip the state, so the following write
  // is data.
  InPortB(0x3DA);
  OutPortB(0x3C0, 0x30);
  const uint8_t mode_control = InPortB(0x3C1);
  OutPortB(0x3C0, static_cast<uint8_t>(mode_control | 0x40));
  modify(0x3CE, 0x05, 0x60, 0x40);
  modify(0x3D4, 0x17, 0x48, 0x40);
  modify(0x3D4, 0x14, 0x60, 0x00);
  modify(0x3C4, 0x04, 0x08, 0x00);
  modify(0x3D4, 0x13, 0xFF, 0x40);
  // Maps the 16 attribute palette entries to themselves, so both halves of a 256-colour value
  // reach the DAC unchanged. The second index write has bit 5 set; without it the screen would
  // stay blank.
  for (uint8_t i = 0; i < 16; ++i) {
    InPortB(0x3DA);
    OutPortB(0x3C0, i);
    OutPortB(0x3C0, i);
    InPortB(0x3DA);
    OutPortB(0x3C0, static_cast<uint8_t>(i + 0x20));
    OutPortB(0x3C0, i);
  }
  OutPortB(0x3C8, 200);
  OutPortB(0x3C9, 63);
  OutPortB(0x3C9, 32);
  OutPortB(0x3C9, 0);
  for (uint16_t y = 0; y < 480; y += 2) {
    // One dot on each even row: x & 3 picks the plane, x / 4 the byte. Row 300 gives x = 200, so
    // plane 0 at offset 300 * 128 + 50 = 38450.
    const uint16_t x = static_cast<uint16_t>(y * 2 / 3);
    OutPortB(0x3C4, 0x02);
    OutPortB(0x3C5, static_cast<uint8_t>(1u << (x & 3)));
    PokeB(0xA000, static_cast<uint16_t>(y * 128 + x / 4), 200);
  }
  DelayMs(100);
}

TEST(Capture, TextModeAndPlanarModeAtTheirOwnSizes) {
  const fs::path dir = FreshDir("text_planar");
  host::Options o;
  o.headless = true;
  o.quiet = true;
  o.screenshots = {{0.05, dir / "text.png"}, {0.15, dir / "planar.png"}};
  ASSERT_EQ(host::RunShow(o, &TextThenPlanarProgram), 0);
  const Png text = ReadPng(dir / "text.png");
  EXPECT_EQ(text.width, 720);
  EXPECT_EQ(text.height, 400);
  int lit = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 9 * 22; ++x) lit += text.at(x, y) == machine::DacRgb(42, 42, 42);
  }
  EXPECT_GT(lit, 100) << "the first line of text is drawn in grey";
  const Png planar = ReadPng(dir / "planar.png");
  ASSERT_EQ(planar.width, 320);
  ASSERT_EQ(planar.height, 480);
  EXPECT_EQ(planar.at(300 * 2 / 3, 300), machine::DacRgb(63, 32, 0));
  // Pixel 201 shares its offset with pixel 200 but lies in plane 1, so an ignored plane mask would
  // light it too.
  EXPECT_EQ(planar.at(300 * 2 / 3 + 1, 300), 0u);
}

TEST(Capture, AScreenshotAfterTheEndOfTheShowIsAFailure) {
  const fs::path dir = FreshDir("late");
  host::Options o;
  o.headless = true;
  o.quiet = true;
  // The program ends after about a second, long before 3540.25 s, which is 59 * 60 + 0.25.
  o.screenshots = {{3540.25, dir / "late.png"}};
  testing::internal::CaptureStderr();
  EXPECT_EQ(host::RunShow(o, &PaletteProgram), 1);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(fs::exists(dir / "late.png"));
  // The time as the command line writes it.
  EXPECT_NE(errors.find("the show ended before --screenshot time 59:00.25; '"), std::string::npos) << errors;
}

}  // namespace
