// VGA card: register protocols through the ports, the DAC, and the CPU's
// paths into the four planes.
#include <gtest/gtest.h>

#include "machine/machine.h"
#include "support/vga_port_writes.h"

namespace {

using machine::Machine;

uint8_t ReadIndexed(Machine& pc, uint16_t index_port, uint8_t index) {
  pc.Out8(index_port, index);
  return pc.In8(static_cast<uint16_t>(index_port + 1));
}

using testing_support::WriteIndexed;

TEST(VgaRegisters, IndexedGroupsReadBackWhatWasWritten) {
  Machine pc;
  pc.bios().SetVideoMode(0x13);
  struct Case {
    uint16_t index_port;
    uint8_t index;
    uint8_t mode13_value;
  };
  // Read-modify-write as a program does it: read the mode's value, change
  // one bit, read the change back.
  const Case cases[] = {{0x3C4, 0x04, 0x0E}, {0x3CE, 0x05, 0x40}, {0x3D4, 0x17, 0xA3}, {0x3D4, 0x13, 0x28}};
  for (const Case& c : cases) {
    const uint8_t old = ReadIndexed(pc, c.index_port, c.index);
    EXPECT_EQ(old, c.mode13_value) << std::hex << c.index_port << " " << int{c.index};
    WriteIndexed(pc, c.index_port, c.index, old ^ 0x40);
    EXPECT_EQ(ReadIndexed(pc, c.index_port, c.index), old ^ 0x40);
    EXPECT_EQ(pc.In8(c.index_port), c.index) << "the index port reads back";
  }
}

TEST(VgaRegisters, CrtcProtectBitGuardsRegistersZeroToSeven) {
  Machine pc;  // mode 3: CRTC 0x11 has bit 7 set
  EXPECT_EQ(ReadIndexed(pc, 0x3D4, 0x11) & 0x80, 0x80);
  WriteIndexed(pc, 0x3D4, 0x01, 0x27);
  EXPECT_EQ(ReadIndexed(pc, 0x3D4, 0x01), 0x4F);
  WriteIndexed(pc, 0x3D4, 0x07, 0x00);  // only the line-compare bit 4 changes
  EXPECT_EQ(ReadIndexed(pc, 0x3D4, 0x07), 0x0F);
  WriteIndexed(pc, 0x3D4, 0x11, 0x0E);
  WriteIndexed(pc, 0x3D4, 0x01, 0x27);
  EXPECT_EQ(ReadIndexed(pc, 0x3D4, 0x01), 0x27);
}

TEST(VgaRegisters, AttributeFlipFlopAndPaletteAddressSource) {
  Machine pc;
  pc.In8(0x3DA);            // flip-flop to index
  pc.Out8(0x3C0, 0x03);     // palette 3, palette owned by the CPU
  pc.Out8(0x3C0, 0x2A);     // data
  pc.Out8(0x3C0, 0x23);     // index again (the flip-flop turned), display owns the palette
  EXPECT_EQ(pc.In8(0x3C0), 0x23);
  EXPECT_EQ(pc.In8(0x3C1), 0x2A);
  pc.Out8(0x3C0, 0x15);     // while the display owns it, palette writes are ignored
  EXPECT_EQ(pc.In8(0x3C1), 0x2A);
  // The flip-flop now expects data; reading 0x3DA puts it back to the index.
  pc.Out8(0x3C0, 0x30);     // index 0x10 with bit 5 set
  pc.In8(0x3DA);
  pc.Out8(0x3C0, 0x30);     // an index again, not data
  pc.Out8(0x3C0, 0x41);
  pc.Out8(0x3C0, 0x30);
  EXPECT_EQ(pc.In8(0x3C1), 0x41);
  EXPECT_TRUE(pc.vga().registers().DisplayOwnsPalette());
  // The mode control register is not a palette register: writable with bit 5 set.
  EXPECT_EQ(pc.vga().registers().ac[0x10], 0x41);
}

TEST(VgaDac, WriteAndReadAutoIncrementAcrossEntries) {
  Machine pc;
  pc.Out8(0x3C8, 254);
  const uint8_t levels[] = {1, 2, 3, 4, 5, 6, 7, 8, 0xFF};  // entries 254, 255, 0
  for (uint8_t v : levels) pc.Out8(0x3C9, v);
  EXPECT_EQ(pc.In8(0x3C8), 1) << "the write index wrapped past 255 and moved on after entry 0";
  EXPECT_EQ(pc.vga().dac().entry(254).r, 1);
  EXPECT_EQ(pc.vga().dac().entry(255).b, 6);
  EXPECT_EQ(pc.vga().dac().entry(0).b, 0x3F) << "levels keep six bits";
  pc.Out8(0x3C7, 255);
  EXPECT_EQ(pc.In8(0x3C7), 3) << "DAC state after a read index";
  std::vector<uint8_t> read;
  for (int i = 0; i < 6; ++i) read.push_back(pc.In8(0x3C9));
  EXPECT_EQ(read, (std::vector<uint8_t>{4, 5, 6, 7, 8, 0x3F}));
  pc.Out8(0x3C8, 0);
  EXPECT_EQ(pc.In8(0x3C7), 0) << "DAC state after a write index";
}

TEST(VgaDac, AnEntryChangesOnlyWhenItsBlueArrives) {
  Machine pc;
  pc.Out8(0x3C8, 0x38);
  pc.Out8(0x3C9, 63);
  pc.Out8(0x3C9, 0);
  EXPECT_EQ(pc.vga().dac().entry(0x38).r, 21) << "still the default until the third byte";
  pc.Out8(0x3C9, 0);
  EXPECT_EQ(pc.vga().dac().entry(0x38).r, 63);
  EXPECT_EQ(pc.vga().dac().rgb(0x38), 0xFF0000u);
}

TEST(VgaMemory, ChainFourPutsByteAInPlaneAAnd3AtAWithBitsZeroAndOneClear) {
  Machine pc;
  pc.bios().SetVideoMode(0x13);
  EXPECT_TRUE(pc.vga().direct_window()) << "plain chain-4 maps the window straight onto storage";
  const uint16_t offsets[] = {0, 1, 2, 3, 321, 0xFFFF};
  for (uint16_t a : offsets) {
    pc.Write8(0xA0000 + a, static_cast<uint8_t>(a ^ 0x5A));
    EXPECT_EQ(pc.vga().memory().Plane(a & 3, a & 0xFFFC), static_cast<uint8_t>(a ^ 0x5A)) << a;
    EXPECT_EQ(pc.Read8(0xA0000 + a), static_cast<uint8_t>(a ^ 0x5A));
  }
  EXPECT_EQ(pc.vga().memory().Plane(1, 1), 0) << "plane address 1 is not used by chain-4";
}

TEST(VgaMemory, MapMaskWritesReachEveryEnabledPlaneAndReadMapSelectsOne) {
  Machine pc;
  pc.bios().SetVideoMode(0x12);
  EXPECT_FALSE(pc.vga().direct_window());
  WriteIndexed(pc, 0x3C4, 0x02, 0x05);  // planes 0 and 2
  pc.Write8(0xA0000 + 1234, 0xC3);
  for (int p = 0; p < 4; ++p)
    EXPECT_EQ(pc.vga().memory().Plane(p, 1234), (p == 0 || p == 2) ? 0xC3 : 0x00) << p;
  WriteIndexed(pc, 0x3C4, 0x02, 0x08);
  pc.Write8(0xA0000 + 1234, 0x81);
  for (int p = 0; p < 4; ++p) {
    WriteIndexed(pc, 0x3CE, 0x04, static_cast<uint8_t>(p));
    EXPECT_EQ(pc.Read8(0xA0000 + 1234), p == 3 ? 0x81 : (p == 1 ? 0x00 : 0xC3)) << p;
  }
}

TEST(VgaMemory, UnchainedWritesGoToOnePlaneEachAtTheSameAddress) {
  Machine pc;
  pc.bios().SetVideoMode(0x12);
  // Chain-4 off (as mode 12h has it): an address reaches the same byte of each plane.
  ASSERT_FALSE(pc.vga().registers().Chain4());
  for (int x = 0; x < 8; ++x) {
    WriteIndexed(pc, 0x3C4, 0x02, static_cast<uint8_t>(1u << (x & 3)));
    pc.Write8(0xA0000 + 5 * 128 + x / 4, static_cast<uint8_t>(100 + x));
  }
  for (int x = 0; x < 8; ++x) EXPECT_EQ(pc.vga().memory().Plane(x & 3, 5 * 128 + x / 4), 100 + x) << x;
}

TEST(VgaMemory, LatchCopyAndSetResetWriteModes) {
  Machine pc;
  pc.bios().SetVideoMode(0x12);
  WriteIndexed(pc, 0x3C4, 0x02, 0x0F);
  for (int p = 0; p < 4; ++p) pc.vga().memory().Plane(p, 10) = static_cast<uint8_t>(0x10 + p);
  WriteIndexed(pc, 0x3CE, 0x05, 0x01);  // write mode 1: latches out
  pc.Read8(0xA0000 + 10);
  pc.Write8(0xA0000 + 20, 0x00);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(pc.vga().memory().Plane(p, 20), 0x10 + p);
  WriteIndexed(pc, 0x3CE, 0x05, 0x02);  // write mode 2: colour 0b0101 under the bit mask
  WriteIndexed(pc, 0x3CE, 0x08, 0xF0);
  pc.Read8(0xA0000 + 30);               // latches = 0
  pc.Write8(0xA0000 + 30, 0x05);
  EXPECT_EQ(pc.vga().memory().Plane(0, 30), 0xF0);
  EXPECT_EQ(pc.vga().memory().Plane(1, 30), 0x00);
  EXPECT_EQ(pc.vga().memory().Plane(2, 30), 0xF0);
}

TEST(VgaMemory, TextModeOddEvenSplitsCharactersAndAttributes) {
  Machine pc;
  pc.Write8(0xB8000 + 2 * 81, 'A');
  pc.Write8(0xB8000 + 2 * 81 + 1, 0x1E);
  EXPECT_EQ(pc.vga().memory().Plane(0, 2 * 81), 'A');
  EXPECT_EQ(pc.vga().memory().Plane(1, 2 * 81), 0x1E);
  EXPECT_EQ(pc.Read8(0xB8000 + 2 * 81 + 1), 0x1E);
  EXPECT_EQ(pc.Read8(0xA0000), 0xFF) << "mode 3 maps only B800";
}

}  // namespace
