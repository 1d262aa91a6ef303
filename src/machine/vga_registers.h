// The VGA register file: misc output, sequencer, CRT controller, graphics
// controller and attribute controller, with the index/data protocols of
// their ports, and the named bits the rest of the card decodes.
//
// Models: index registers that read back, the attribute controller's
// address/data flip-flop (reset by reading input status 1) with the palette
// address source bit (bit 5 of the index), IBM's rule that the sixteen
// palette registers take writes only while that bit is clear, and the CRTC
// write protection of registers 0-7 by bit 7 of register 0x11 (bit 4 of
// register 7 stays writable). Leaves out: the monochrome port aliases
// (0x3B4/0x3B5/0x3BA), feature control, input status 0's switch sense, the
// CRTC's undocumented latch and flip-flop read-back registers.
#pragma once
#include <array>
#include <cstdint>

namespace machine {

namespace vga {
// Ports.
constexpr uint16_t kAttributePort = 0x3C0;      // index, then data (flip-flop)
constexpr uint16_t kAttributeReadPort = 0x3C1;  // data read
constexpr uint16_t kMiscWritePort = 0x3C2;      // misc output write; input status 0 read
constexpr uint16_t kSequencerIndexPort = 0x3C4;
constexpr uint16_t kSequencerDataPort = 0x3C5;
constexpr uint16_t kDacMaskPort = 0x3C6;
constexpr uint16_t kDacReadIndexPort = 0x3C7;   // write: read index; read: DAC state
constexpr uint16_t kDacWriteIndexPort = 0x3C8;
constexpr uint16_t kDacDataPort = 0x3C9;
constexpr uint16_t kMiscReadPort = 0x3CC;
constexpr uint16_t kGraphicsIndexPort = 0x3CE;
constexpr uint16_t kGraphicsDataPort = 0x3CF;
constexpr uint16_t kCrtcIndexPort = 0x3D4;
constexpr uint16_t kCrtcDataPort = 0x3D5;
constexpr uint16_t kInputStatus1Port = 0x3DA;

// Input status 1.
constexpr uint8_t kStatusDisplayDisabled = 0x01;  // outside active display (either direction)
constexpr uint8_t kStatusVerticalRetrace = 0x08;

// Misc output.
constexpr uint8_t kMiscClockSelect = 0x0C;  // 00 25.175 MHz, 01 28.322 MHz

// Sequencer.
constexpr int kSeqClocking = 1;      // b0 8-dot characters, b3 dot clock / 2, b5 screen off
constexpr int kSeqMapMask = 2;       // b0-3 planes a CPU write reaches
constexpr int kSeqCharMap = 3;       // text font map selects
constexpr int kSeqMemoryMode = 4;    // b1 extended memory, b2 odd/even off, b3 chain-4
constexpr uint8_t kSeqEightDots = 0x01;
constexpr uint8_t kSeqHalfDotClock = 0x08;
constexpr uint8_t kSeqScreenOff = 0x20;
constexpr uint8_t kSeqSequential = 0x04;
constexpr uint8_t kSeqChain4 = 0x08;

// CRT controller.
constexpr int kCrtcHorizontalTotal = 0x00;      // characters - 5
constexpr int kCrtcHorizontalDisplayEnd = 0x01; // characters - 1
constexpr int kCrtcVerticalTotal = 0x06;        // lines - 2 (bits 8, 9 in 0x07)
constexpr int kCrtcOverflow = 0x07;
constexpr int kCrtcMaxScanLine = 0x09;          // b0-4 scan lines per row - 1, b5 VBS b9, b6 LC b9, b7 double scan
constexpr int kCrtcCursorStart = 0x0A;          // b0-4 first line, b5 cursor off
constexpr int kCrtcCursorEnd = 0x0B;
constexpr int kCrtcStartHigh = 0x0C;
constexpr int kCrtcStartLow = 0x0D;
constexpr int kCrtcCursorHigh = 0x0E;
constexpr int kCrtcCursorLow = 0x0F;
constexpr int kCrtcRetraceStart = 0x10;         // bits 8, 9 in 0x07
constexpr int kCrtcRetraceEnd = 0x11;           // b0-3 end (low 4 bits of the line counter), b7 protect
constexpr int kCrtcDisplayEnd = 0x12;           // lines - 1 (bits 8, 9 in 0x07)
constexpr int kCrtcOffset = 0x13;               // line pitch / 2, in address units
constexpr int kCrtcUnderline = 0x14;            // b5 count by 4, b6 doubleword addressing
constexpr int kCrtcBlankStart = 0x15;
constexpr int kCrtcBlankEnd = 0x16;
constexpr int kCrtcModeControl = 0x17;          // b3 count by 2, b5 address wrap, b6 byte mode
constexpr int kCrtcLineCompare = 0x18;          // bit 8 in 0x07 b4, bit 9 in 0x09 b6
constexpr int kCrtcCount = 0x19;
constexpr uint8_t kCrtcProtect = 0x80;

// Graphics controller.
constexpr int kGcSetReset = 0;
constexpr int kGcEnableSetReset = 1;
constexpr int kGcColourCompare = 2;
constexpr int kGcRotate = 3;        // b0-2 rotate count, b3-4 function (replace, AND, OR, XOR)
constexpr int kGcReadMap = 4;
constexpr int kGcMode = 5;          // b0-1 write mode, b3 read mode, b4 odd/even, b5 shift interleave, b6 256-colour shift
constexpr int kGcMisc = 6;          // b0 graphics, b1 chain odd/even, b2-3 memory window
constexpr int kGcColourDontCare = 7;
constexpr int kGcBitMask = 8;
constexpr int kGcCount = 9;
constexpr uint8_t kGcReadMode1 = 0x08;
constexpr uint8_t kGcOddEven = 0x10;
constexpr uint8_t kGc256Shift = 0x40;

// Attribute controller.
constexpr int kAcModeControl = 0x10;  // b0 graphics, b2 line graphics, b3 blink, b6 8-bit colour, b7 P5-4 select
constexpr int kAcOverscan = 0x11;
constexpr int kAcPlaneEnable = 0x12;
constexpr int kAcPanning = 0x13;
constexpr int kAcColourSelect = 0x14;
constexpr int kAcCount = 0x15;
constexpr uint8_t kAcPaletteSource = 0x20;  // in the index: 1 = the display owns the palette
constexpr uint8_t kAcGraphics = 0x01;
constexpr uint8_t kAcLineGraphics = 0x04;
constexpr uint8_t kAcBlink = 0x08;
constexpr uint8_t kAc8BitColour = 0x40;
constexpr uint8_t kAcP54Select = 0x80;
}  // namespace vga

// What a register write can change, so the card knows what to redo.
enum VgaEffect : uint8_t {
  kVgaEffectNone = 0,
  kVgaEffectMemoryPath = 1,  // CPU read/write path or the memory window
  kVgaEffectDisplay = 2,     // the picture (layout, colours, cursor)
  kVgaEffectTiming = 4,      // beam timing
  kVgaEffectPalette = 8,     // attribute palette / colour lookups
};

struct VgaRegisters {
  uint8_t misc = 0;
  uint8_t seq_index = 0;
  std::array<uint8_t, 8> seq{};
  uint8_t crtc_index = 0;
  std::array<uint8_t, vga::kCrtcCount> crtc{};
  uint8_t gc_index = 0;
  std::array<uint8_t, vga::kGcCount> gc{};
  uint8_t ac_index = 0;      // b0-4 register, b5 palette address source
  bool ac_expect_data = false;
  std::array<uint8_t, vga::kAcCount> ac{};

  // Port protocol. Each write returns the effects it may have had.
  uint8_t ReadAttributeIndex() const { return ac_index; }
  uint8_t ReadAttributeData() const;
  VgaEffect WriteAttribute(uint8_t value);
  void ResetAttributeFlipFlop() { ac_expect_data = false; }
  bool DisplayOwnsPalette() const { return (ac_index & vga::kAcPaletteSource) != 0; }

  uint8_t ReadSequencer() const { return seq_index < seq.size() ? seq[seq_index] : 0; }
  VgaEffect WriteSequencer(uint8_t value);
  uint8_t ReadCrtc() const { return crtc_index < crtc.size() ? crtc[crtc_index] : 0; }
  VgaEffect WriteCrtc(uint8_t value);
  uint8_t ReadGraphics() const { return gc_index < gc.size() ? gc[gc_index] : 0; }
  VgaEffect WriteGraphics(uint8_t value);
  VgaEffect WriteMisc(uint8_t value);

  // Decoded fields used in several places.
  bool Chain4() const { return (seq[vga::kSeqMemoryMode] & vga::kSeqChain4) != 0; }
  bool OddEvenWrites() const { return (seq[vga::kSeqMemoryMode] & vga::kSeqSequential) == 0; }
  uint8_t MapMask() const { return seq[vga::kSeqMapMask] & 0x0F; }
  int WriteMode() const { return gc[vga::kGcMode] & 3; }
  uint8_t MemoryWindow() const { return (gc[vga::kGcMisc] >> 2) & 3; }
  uint16_t StartAddress() const {
    return static_cast<uint16_t>(crtc[vga::kCrtcStartHigh] << 8 | crtc[vga::kCrtcStartLow]);
  }
  uint16_t CursorAddress() const {
    return static_cast<uint16_t>(crtc[vga::kCrtcCursorHigh] << 8 | crtc[vga::kCrtcCursorLow]);
  }
};

}  // namespace machine
