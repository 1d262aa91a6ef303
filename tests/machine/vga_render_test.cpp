// VGA picture: small synthetic screens in the three display set-ups decode
// to the expected pixels, the default palettes, and changes that land on
// the row the beam was in.
#include <gtest/gtest.h>

#include "machine/machine.h"
#include "support/vga_port_writes.h"
#include "machine/vga_fonts.h"

namespace {

using machine::DacRgb;
using machine::Frame;
using machine::Machine;
using machine::Time;

// Programs the card through its ports and memory, then compares composed pixels with colours
// worked out by DacRgb. Still screens are read with ComposeNow. Effects that depend on the beam
// run the clock to a scan line given by NextFrameLine and then look at the frames FrameRecorder
// has copied, so the recorder must be installed before the frame under test ends.
class FrameRecorder final : public machine::FrameSink {
 public:
  void OnFrame(const Frame& frame) override { frames.push_back(frame); }
  std::vector<Frame> frames;
};

using testing_support::WriteIndexed;

// Index and data share port 0x3C0, so the read of 0x3DA first sets the flip-flop back to index.
// Bit 5 of the index gives the palette to the display, and palette registers 0 to 15 then ignore
// the data byte.
void WriteAttribute(Machine& pc, uint8_t index, uint8_t value) {
  pc.In8(0x3DA);
  pc.Out8(0x3C0, index);
  pc.Out8(0x3C0, value);
}

// The time the beam reaches `line` of the frame after the one now scanned.
Time NextFrameLine(Machine& pc, uint32_t line) {
  const machine::BeamClock& beam = pc.vga().beam();
  const machine::BeamTiming& t = beam.timing();
  // The next frame is taken even when the line is still to come in this one, so the result is
  // always ahead of the clock and a wait for it crosses one frame start.
  const uint64_t frame = beam.At(pc.now()).frame + 1;
  return beam.TimeOfDots(frame * t.dots_per_frame() + uint64_t{line} * t.dots_per_line);
}

TEST(VgaPalette, Mode13DefaultEntriesAreTheStandardTable) {
  Machine pc;
  pc.bios().SetVideoMode(0x13);
  struct Case {
    int index;
    uint8_t r, g, b;
  };
  // The samples touch each part of the table: 16 text colours, 16 greys from 16, runs of 24 hues
  // from 32 to 247, and black from 248. Entry 56 starts the second run, 104 the fourth.
  const Case cases[] = {{0, 0, 0, 0},      {6, 42, 21, 0},     {9, 21, 21, 63},   {15, 63, 63, 63},
                        {16, 0, 0, 0},     {23, 24, 24, 24},   {31, 63, 63, 63},  {32, 0, 0, 63},
                        {40, 63, 0, 0},    {56, 31, 31, 63},   {104, 0, 0, 28},   {132, 28, 14, 28},
                        {232, 16, 11, 11}, {247, 11, 12, 16},  {248, 0, 0, 0},    {255, 0, 0, 0}};
  for (const Case& c : cases) {
    const machine::VgaDac::Entry& e = pc.vga().dac().entry(c.index);
    EXPECT_EQ(e.r, c.r) << c.index;
    EXPECT_EQ(e.g, c.g) << c.index;
    EXPECT_EQ(e.b, c.b) << c.index;
  }
  EXPECT_EQ(DacRgb(63, 31, 0), 0xFF7D00u) << "6-bit levels widen as (v << 2) | (v >> 4)";
}

TEST(VgaPalette, TextModesUseTheEgaRuleThroughTheAttributePalette) {
  Machine pc;
  const machine::VgaDac& dac = pc.vga().dac();
  // In the EGA rule bits 0 to 2 add 42 to blue, green and red, and bits 3 to 5 add 21. 0x14 sets
  // bits 2 and 4, which gives red 42 and green 21.
  EXPECT_EQ(dac.rgb(0x14), DacRgb(42, 21, 0)) << "brown";
  EXPECT_EQ(dac.rgb(0x38), DacRgb(21, 21, 21));
  EXPECT_EQ(dac.rgb(0x3F), DacRgb(63, 63, 63));
  EXPECT_EQ(pc.vga().registers().ac[6], 0x14);
  EXPECT_EQ(pc.vga().registers().ac[9], 0x39);
}

TEST(VgaRender, Mode13PixelsThroughTheDefaultPalette) {
  Machine pc;
  pc.bios().SetVideoMode(0x13);
  pc.Write8(0xA0000 + 0, 32);
  pc.Write8(0xA0000 + 5 * 320 + 7, 132);
  pc.Write8(0xA0000 + 199 * 320 + 319, 247);
  const Frame f = pc.vga().ComposeNow();
  ASSERT_EQ(f.width, 320);
  ASSERT_EQ(f.height, 200);
  EXPECT_EQ(f.at(0, 0), DacRgb(0, 0, 63));
  EXPECT_EQ(f.at(7, 5), DacRgb(28, 14, 28));
  EXPECT_EQ(f.at(319, 199), DacRgb(11, 12, 16));
  EXPECT_EQ(f.at(8, 5), 0u);
  EXPECT_NEAR(f.refresh_hz, 70.086, 0.001);
}

TEST(VgaRender, TextCellWithAttributeAndLineGraphicsNinthDot) {
  Machine pc;
  const machine::VgaFonts& fonts = machine::SystemFonts();
  // Row 1, column 2: 'A' yellow on blue; column 3: a horizontal line (0xC4) white on black.
  const uint32_t cell = 0xB8000 + (1 * 80 + 2) * 2;
  pc.Write8(cell, 'A');
  pc.Write8(cell + 1, 0x1E);
  pc.Write8(cell + 2, 0xC4);
  pc.Write8(cell + 3, 0x0F);
  pc.vga().SetCursor(0, 24, 79);  // the cursor out of the way
  const Frame f = pc.vga().ComposeNow();
  ASSERT_EQ(f.width, 720);
  ASSERT_EQ(f.height, 400);
  const uint32_t yellow = DacRgb(63, 63, 21), blue = DacRgb(0, 0, 42), white = DacRgb(63, 63, 63);
  for (int line = 0; line < 16; ++line) {
    const uint8_t bits = fonts.glyph8x16['A'][line];
    for (int dot = 0; dot < 9; ++dot) {
      // The ninth dot of 'A' must be background: only the line-drawing characters 0xC0 to 0xDF
      // repeat their eighth dot there.
      const bool on = dot < 8 && (bits & (0x80 >> dot));
      EXPECT_EQ(f.at(2 * 9 + dot, 16 + line), on ? yellow : blue) << line << "," << dot;
    }
    const uint8_t box = fonts.glyph8x16[0xC4][line];
    EXPECT_EQ(f.at(3 * 9 + 8, 16 + line), (box & 1) ? white : 0u) << "ninth dot repeats the eighth";
  }
}

TEST(VgaRender, TextCursorShowsOnItsCellInTheBlinkOnPhase) {
  Machine pc;
  FrameRecorder frames;
  pc.vga().SetFrameSink(&frames);
  pc.vga().SetCursor(0, 3, 4);
  pc.BusyWaitUntil(pc.now() + machine::MillisecondsToUnits(60));  // frames 0-3: cursor on
  ASSERT_GE(frames.frames.size(), 2u);
  const Frame& f = frames.frames.back();
  EXPECT_EQ(f.at(4 * 9, 3 * 16 + 13), DacRgb(42, 42, 42)) << "cursor lines 13-14 in the foreground colour";
  EXPECT_EQ(f.at(4 * 9, 3 * 16 + 12), 0u);
}

TEST(VgaRender, PlanarMode320x480FromMode12hUnchained) {
  Machine pc;
  pc.bios().SetVideoMode(0x12);
  // 0x30 is register 0x10 with bit 5 set, so the display keeps the palette while the mode control
  // changes.
  WriteAttribute(pc, 0x30, 0x41);        // 8-bit colour
  WriteIndexed(pc, 0x3CE, 0x05, 0x40);   // 256-colour shift
  WriteIndexed(pc, 0x3D4, 0x17, 0xE3);   // byte addressing
  WriteIndexed(pc, 0x3D4, 0x14, 0x00);
  WriteIndexed(pc, 0x3C4, 0x04, 0x06);   // chain-4 off
  WriteIndexed(pc, 0x3D4, 0x13, 0x40);   // 128-byte pitch
  // Makes the palette the identity, so that both nibbles of a byte reach the DAC unchanged. The
  // first write has bit 5 clear and stores i; the second stores nothing but hands the palette back
  // to the display.
  for (uint8_t i = 0; i < 16; ++i) {
    WriteAttribute(pc, i, i);
    WriteAttribute(pc, static_cast<uint8_t>(i + 0x20), i);
  }
  pc.Out8(0x3C8, 0x6B);
  for (const uint8_t level : {uint8_t{10}, uint8_t{20}, uint8_t{30}}) pc.Out8(0x3C9, level);
  const int x = 203, y = 301;
  // 203 & 3 = 3 selects plane 3 (mask 8), and the byte is 301 * 128 + 50 = 38578.
  WriteIndexed(pc, 0x3C4, 0x02, static_cast<uint8_t>(1u << (x & 3)));
  pc.Write8(0xA0000 + y * 128 + x / 4, 0x6B);
  const Frame f = pc.vga().ComposeNow();
  ASSERT_EQ(f.width, 320);
  ASSERT_EQ(f.height, 480);
  EXPECT_NEAR(f.refresh_hz, 59.94, 0.01);
  EXPECT_EQ(f.at(x, y), DacRgb(10, 20, 30)) << "plane x mod 4, byte y * 128 + x / 4";
  EXPECT_EQ(f.at(x - 1, y), 0u);
  EXPECT_EQ(f.at(x, y - 1), 0u);
}

TEST(VgaRender, UnchainedNibblesPassTheAttributePalette) {
  Machine pc;
  pc.bios().SetVideoMode(0x12);
  WriteAttribute(pc, 0x30, 0x41);
  WriteIndexed(pc, 0x3CE, 0x05, 0x40);
  WriteIndexed(pc, 0x3D4, 0x17, 0xE3);
  WriteIndexed(pc, 0x3D4, 0x13, 0x40);
  // Plane 0 holds pixels 0, 4, 8 and so on, so the byte written next colours the pixel that is
  // checked.
  WriteIndexed(pc, 0x3C4, 0x02, 0x01);
  pc.Write8(0xA0000, 0x66);
  // Without the identity palette, nibble 6 shows as the EGA palette's 0x14 & 15 = 4.
  EXPECT_EQ(pc.vga().ComposeNow().at(0, 0), pc.vga().dac().rgb(0x44));
}

TEST(VgaRender, PaletteChangeMidFrameLandsOnTheBeamsRow) {
  Machine pc;
  pc.bios().SetVideoMode(0x13);
  for (uint32_t a = 0; a < 64000; ++a) pc.Write8(0xA0000 + a, 1);
  FrameRecorder frames;
  pc.vga().SetFrameSink(&frames);
  // At line 201 the beam is in output row 100 (two lines a row).
  pc.BusyWaitUntil(NextFrameLine(pc, 201));
  pc.Out8(0x3C8, 1);
  pc.Out8(0x3C9, 63);
  pc.Out8(0x3C9, 0);
  pc.Out8(0x3C9, 0);
  const size_t before = frames.frames.size();
  pc.BusyWaitUntil(NextFrameLine(pc, 0));
  ASSERT_EQ(frames.frames.size(), before + 1);
  const Frame& f = frames.frames.back();
  EXPECT_EQ(f.at(10, 99), DacRgb(0, 0, 42)) << "rows the beam had passed keep the old colour";
  EXPECT_EQ(f.at(10, 100), DacRgb(63, 0, 0)) << "the beam's own row and below show the new one";
  EXPECT_EQ(f.at(10, 199), DacRgb(63, 0, 0));
}

TEST(VgaRender, DrawingWithoutRetraceWaitTears) {
  Machine pc;
  pc.bios().SetVideoMode(0x13);
  FrameRecorder frames;
  pc.vga().SetFrameSink(&frames);
  pc.BusyWaitUntil(NextFrameLine(pc, 100));  // output row 50
  for (uint32_t a = 0; a < 64000; ++a) pc.vga().memory().chained()[a] = 15;  // all at once, mid-frame
  pc.BusyWaitUntil(NextFrameLine(pc, 0));
  const Frame& f = frames.frames.back();
  EXPECT_EQ(f.at(0, 48), 0u);
  EXPECT_EQ(f.at(0, 50), DacRgb(63, 63, 63));
}

TEST(VgaRender, StartAddressIsLatchedAtTheRetrace) {
  Machine pc;
  pc.bios().SetVideoMode(0x13);
  pc.Write8(0xA0000 + 320 * 10, 40);
  FrameRecorder frames;
  pc.vga().SetFrameSink(&frames);
  pc.BusyWaitUntil(NextFrameLine(pc, 50));
  // Ten rows down: 3200 bytes = 800 doubleword units.
  WriteIndexed(pc, 0x3D4, 0x0C, 800 >> 8);
  // 800 is 0x320, split into 3 and 0x20. The half-written value between the two writes never
  // shows, because the start is taken over only at the retrace.
  WriteIndexed(pc, 0x3D4, 0x0D, 800 & 0xFF);
  pc.BusyWaitUntil(NextFrameLine(pc, 0));
  EXPECT_EQ(frames.frames.back().at(0, 10), DacRgb(63, 0, 0)) << "this frame still starts at 0";
  // The first wait finished the frame in which the registers were written; this one finishes the
  // first frame that uses the new start.
  pc.BusyWaitUntil(NextFrameLine(pc, 0));
  EXPECT_EQ(frames.frames.back().at(0, 0), DacRgb(63, 0, 0)) << "the next one starts ten rows down";
}

TEST(VgaRender, FramesComeAtTheRefreshRateAndOnlyWhenWanted) {
  Machine pc;
  pc.bios().SetVideoMode(0x13);
  FrameRecorder frames;
  pc.vga().SetFrameSink(&frames);
  const uint64_t first = pc.vga().frames();
  pc.BusyWaitUntil(pc.now() + machine::SecondsToUnits(1.0));
  // One second rarely holds a whole number of frames, so the count may be 70 or 71.
  EXPECT_NEAR(static_cast<double>(pc.vga().frames() - first), 70.086, 1.0);
  ASSERT_FALSE(frames.frames.empty());
  for (size_t i = 1; i < frames.frames.size(); ++i) EXPECT_EQ(frames.frames[i].number, frames.frames[i - 1].number + 1);
  EXPECT_EQ(frames.frames.back().pixels.size(), 320u * 200u);
  pc.vga().SetFrameSink(nullptr);
  const uint64_t counted = pc.vga().frames();
  pc.BusyWaitUntil(pc.now() + machine::SecondsToUnits(0.1));
  // 0.1 s holds about 7.009 frames; 6 leaves room for where in a frame the wait begins.
  EXPECT_GE(pc.vga().frames(), counted + 6) << "the beam keeps its time without a sink";
}

}  // namespace
