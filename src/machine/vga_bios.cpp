// The VGA BIOS's video services (INT 10h) for the card: the mode set of
// modes 3, 0x12 and 0x13 (registers, palette, font, clearing, the data area)
// and the text services (cursor, scroll, character write, teletype) in the
// text mode and both graphics modes. The teletype's cost is charged by its
// callers (the run time and DOS charge per character).
//
// Leaves out: modes other than 3, 0x12 and 0x13 (their mode set changes
// only the data area's mode byte), pages other than 0 in the graphics modes,
// the XOR bit of graphics-mode colours, the cursor emulation of CGA values.
#include <algorithm>

#include "machine/machine.h"
#include "machine/vga_card.h"
#include "machine/vga_modes.h"

namespace machine {
namespace {

using namespace vga;

constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kDefaultAttribute = 0x07;
constexpr int kFontPlane = 2;
constexpr int kGlyphStride = 32;
constexpr uint16_t kTextPlaneBytes = 0x8000;
constexpr int kChainedLineBytes = 320;
constexpr int kPlanarLineBytes = 80;

enum class Screen { kText, kChained256, kPlanar16 };

Screen ScreenOfMode(uint8_t mode) {
  if (mode == 0x13) return Screen::kChained256;
  if (mode == 0x12) return Screen::kPlanar16;
  return Screen::kText;
}

void PutWord(uint8_t* bda, uint32_t linear, uint16_t v) {
  bda[linear] = static_cast<uint8_t>(v);
  bda[linear + 1] = static_cast<uint8_t>(v >> 8);
}
uint16_t GetWord(const uint8_t* bda, uint32_t linear) {
  return static_cast<uint16_t>(bda[linear] | bda[linear + 1] << 8);
}

}  // namespace

void VgaCard::SetMode(uint8_t mode, bool clear_memory) {
  const std::optional<VgaModeTable> table = FindModeTable(mode);
  if (!table) return;
  CatchUp(machine_.now());
  // Sequencer held in reset while the clocks change.
  WriteIndexed(kSequencerIndexPort, 0, 0x01);
  Out8(kMiscWritePort, table->misc);
  for (int i = 1; i < 5; ++i) WriteIndexed(kSequencerIndexPort, static_cast<uint8_t>(i), table->seq[i]);
  WriteIndexed(kSequencerIndexPort, 0, table->seq[0]);
  WriteIndexed(kCrtcIndexPort, kCrtcRetraceEnd, regs_.crtc[kCrtcRetraceEnd] & ~kCrtcProtect);
  for (int i = 0; i < kCrtcCount; ++i) WriteIndexed(kCrtcIndexPort, static_cast<uint8_t>(i), table->crtc[i]);
  for (int i = 0; i < kGcCount; ++i) WriteIndexed(kGraphicsIndexPort, static_cast<uint8_t>(i), table->gc[i]);
  // Palette address source clear: the sixteen palette registers take writes.
  for (int i = 0; i < kAcCount; ++i) WriteAttributeRegister(static_cast<uint8_t>(i), table->ac[i]);

  dac_.SetMask(0xFF);
  const std::array<VgaDac::Entry, 256> palette = mode == 0x13 ? DefaultPalette256() : DefaultPaletteEga();
  for (int i = 0; i < 256; ++i) dac_.SetEntry(i, palette[i]);
  dac_.SetWriteIndex(0);
  colours_dirty_ = true;

  if (clear_memory) {
    memory_.Clear();
    if (table->text) {
      for (uint32_t a = 0; a < kTextPlaneBytes; a += 2) {
        memory_.Plane(0, a) = kBlank;
        memory_.Plane(1, a) = kDefaultAttribute;
      }
    }
  }
  if (table->text) {
    for (int ch = 0; ch < 256; ++ch) {
      for (int line = 0; line < kGlyphStride; ++line)
        memory_.Plane(kFontPlane, static_cast<uint32_t>(ch * kGlyphStride + line)) =
            line < 16 ? fonts_.glyph8x16[ch][line] : 0;
    }
  }
  // The display takes the palette back.
  regs_.ResetAttributeFlipFlop();
  Out8(kAttributePort, kAcPaletteSource);
  regs_.ResetAttributeFlipFlop();

  uint8_t* bda = machine_.bios().low_memory();
  bda[bda::kVideoMode] = mode;
  PutWord(bda, bda::kColumns, table->columns);
  PutWord(bda, bda::kPageBytes, table->page_bytes);
  PutWord(bda, bda::kPageStart, 0);
  std::fill(bda + bda::kCursorPositions, bda + bda::kCursorPositions + 16, uint8_t{0});
  bda[bda::kCursorShape] = table->crtc[kCrtcCursorEnd];
  bda[bda::kCursorShape + 1] = table->crtc[kCrtcCursorStart];
  bda[bda::kActivePage] = 0;
  PutWord(bda, bda::kCrtcPort, kCrtcIndexPort);
  bda[bda::kRows] = static_cast<uint8_t>(table->rows - 1);
  PutWord(bda, bda::kCharHeight, table->char_height);
  UpdateHardwareCursor();
}

void VgaCard::SetCursor(uint8_t page, uint8_t row, uint8_t column) {
  uint8_t* bda = machine_.bios().low_memory();
  bda[bda::kCursorPositions + 2 * (page & 7)] = column;
  bda[bda::kCursorPositions + 2 * (page & 7) + 1] = row;
  if ((page & 7) == bda[bda::kActivePage]) UpdateHardwareCursor();
}

void VgaCard::GetCursor(uint8_t page, uint8_t* row, uint8_t* column) {
  const uint8_t* bda = machine_.bios().low_memory();
  *column = bda[bda::kCursorPositions + 2 * (page & 7)];
  *row = bda[bda::kCursorPositions + 2 * (page & 7) + 1];
}

void VgaCard::UpdateHardwareCursor() {
  const uint8_t* bda = machine_.bios().low_memory();
  if (ScreenOfMode(bda[bda::kVideoMode]) != Screen::kText) return;
  const uint8_t page = bda[bda::kActivePage] & 7;
  const uint8_t column = bda[bda::kCursorPositions + 2 * page];
  const uint8_t row = bda[bda::kCursorPositions + 2 * page + 1];
  const auto position = static_cast<uint16_t>(GetWord(bda, bda::kPageStart) / 2 +
                                              row * GetWord(bda, bda::kColumns) + column);
  WriteIndexed(kCrtcIndexPort, kCrtcCursorHigh, static_cast<uint8_t>(position >> 8));
  WriteIndexed(kCrtcIndexPort, kCrtcCursorLow, static_cast<uint8_t>(position));
}

// --- drawing -----------------------------------------------------------------

namespace {

// The character grid the text services draw on, read from the data area.
// The program can write the data area, so each figure is bounded by what the
// screen's memory holds: glyphs of 8 or 16 lines (the two fonts), at most as
// many columns as a line holds (a cursor column is one byte in text modes),
// and in the graphics modes at most as many rows as fit the 64 KB window.
struct CellGrid {
  Screen screen;
  int columns;
  int rows;
  int height;
};

CellGrid GridOf(const uint8_t* bda) {
  CellGrid g;
  g.screen = ScreenOfMode(bda[bda::kVideoMode]);
  g.height = GetWord(bda, bda::kCharHeight) == 8 ? 8 : 16;
  const int listed_columns = GetWord(bda, bda::kColumns);
  const int listed_rows = bda[bda::kRows] + 1;
  if (g.screen == Screen::kText) {
    g.columns = std::clamp(listed_columns, 1, 255);
    g.rows = listed_rows;
    return g;
  }
  const int line_bytes = g.screen == Screen::kChained256 ? kChainedLineBytes : kPlanarLineBytes;
  const int cells_a_line = g.screen == Screen::kChained256 ? kChainedLineBytes / 8 : kPlanarLineBytes;
  g.columns = std::clamp(listed_columns, 1, cells_a_line);
  g.rows = std::min(listed_rows, static_cast<int>(VgaMemory::kPlaneBytes) / (line_bytes * g.height));
  return g;
}

}  // namespace

// A cell outside the grid is not drawn.
void VgaCard::DrawGlyph(uint8_t ch, int row, int column, uint8_t foreground, uint8_t background) {
  const CellGrid grid = GridOf(machine_.bios().low_memory());
  if (row < 0 || row >= grid.rows || column < 0 || column >= grid.columns) return;
  const int height = grid.height;
  const uint8_t* glyph = height == 8 ? fonts_.glyph8x8[ch].data() : fonts_.glyph8x16[ch].data();
  if (grid.screen == Screen::kChained256) {
    uint8_t* screen = memory_.chained();
    for (int y = 0; y < height; ++y) {
      uint8_t* line = screen + (row * height + y) * kChainedLineBytes + column * 8;
      for (int x = 0; x < 8; ++x) line[x] = (glyph[y] & (0x80 >> x)) ? foreground : background;
    }
    return;
  }
  for (int y = 0; y < height; ++y) {
    const auto address = static_cast<uint32_t>((row * height + y) * kPlanarLineBytes + column);
    for (int p = 0; p < 4; ++p) {
      const uint8_t on = ((foreground >> p) & 1) ? glyph[y] : 0;
      const uint8_t off = ((background >> p) & 1) ? static_cast<uint8_t>(~glyph[y]) : 0;
      memory_.Plane(p, address) = on | off;
    }
  }
}

// Callers pass cells inside the grid.
void VgaCard::FillCellRect(int top, int left, int bottom, int right, uint8_t fill) {
  const CellGrid grid = GridOf(machine_.bios().low_memory());
  const int height = grid.height;
  for (int y = top * height; y < (bottom + 1) * height; ++y) {
    if (grid.screen == Screen::kChained256) {
      uint8_t* line = memory_.chained() + y * kChainedLineBytes;
      std::fill(line + left * 8, line + (right + 1) * 8, fill);
    } else {
      for (int x = left; x <= right; ++x) {
        for (int p = 0; p < 4; ++p)
          memory_.Plane(p, static_cast<uint32_t>(y * kPlanarLineBytes + x)) = ((fill >> p) & 1) ? 0xFF : 0x00;
      }
    }
  }
}

// Callers pass cells inside the grid.
void VgaCard::MoveCellRow(int to, int from, int left, int right) {
  const CellGrid grid = GridOf(machine_.bios().low_memory());
  const int height = grid.height;
  for (int y = 0; y < height; ++y) {
    const int dst = to * height + y, src = from * height + y;
    if (grid.screen == Screen::kChained256) {
      uint8_t* screen = memory_.chained();
      std::copy(screen + src * kChainedLineBytes + left * 8, screen + src * kChainedLineBytes + (right + 1) * 8,
                screen + dst * kChainedLineBytes + left * 8);
    } else {
      for (int x = left; x <= right; ++x) {
        for (int p = 0; p < 4; ++p)
          memory_.Plane(p, static_cast<uint32_t>(dst * kPlanarLineBytes + x)) =
              memory_.Plane(p, static_cast<uint32_t>(src * kPlanarLineBytes + x));
      }
    }
  }
}

void VgaCard::ScrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                       uint8_t right) {
  const uint8_t* bda = machine_.bios().low_memory();
  const CellGrid grid = GridOf(bda);
  const int columns = grid.columns;
  const int b = std::min<int>(bottom, grid.rows - 1), r = std::min<int>(right, columns - 1);
  if (top > b || left > r) return;
  const int height = b - top + 1;
  const int shift = (lines == 0 || lines > height) ? height : lines;
  if (grid.screen == Screen::kText) {
    const uint32_t page = GetWord(bda, bda::kPageStart);
    auto cell = [&](int row, int col) { return static_cast<uint32_t>(page + (row * columns + col) * 2); };
    for (int row = top; row <= b; ++row) {
      for (int col = left; col <= r; ++col) {
        const uint32_t to = cell(row, col);
        if (row + shift <= b) {
          const uint32_t from = cell(row + shift, col);
          memory_.Plane(0, to) = memory_.Plane(0, from);
          memory_.Plane(1, to) = memory_.Plane(1, from);
        } else {
          memory_.Plane(0, to) = kBlank;
          memory_.Plane(1, to) = attribute;
        }
      }
    }
    return;
  }
  for (int row = top; row + shift <= b; ++row) MoveCellRow(row, row + shift, left, r);
  FillCellRect(b - shift + 1, left, b, r, attribute);
}

void VgaCard::WriteCharacter(uint8_t ch, uint8_t page, uint8_t attribute, uint16_t count) {
  const uint8_t* bda = machine_.bios().low_memory();
  const CellGrid grid = GridOf(bda);
  const int columns = grid.columns;
  uint8_t row, column;
  GetCursor(page, &row, &column);
  if (grid.screen == Screen::kText) {
    uint32_t a = static_cast<uint32_t>((page & 7) * GetWord(bda, bda::kPageBytes) + (row * columns + column) * 2);
    for (uint16_t i = 0; i < count; ++i, a += 2) {
      memory_.Plane(0, a) = ch;
      memory_.Plane(1, a) = attribute;
    }
    return;
  }
  // Graphics modes draw on the cursor's row only, background 0.
  for (int col = column; col < columns && col < column + count; ++col) DrawGlyph(ch, row, col, attribute, 0);
}

void VgaCard::Teletype(uint8_t ch, uint8_t page, uint8_t colour) {
  const uint8_t* bda = machine_.bios().low_memory();
  const CellGrid grid = GridOf(bda);
  const int columns = grid.columns;
  const int rows = grid.rows;
  const bool text = grid.screen == Screen::kText;
  uint8_t row, column;
  GetCursor(page, &row, &column);
  switch (ch) {
    case 0x07:  // BEL: the speaker is not modelled
      return;
    case 0x08:
      if (column > 0) --column;
      break;
    case 0x0D:
      column = 0;
      break;
    case 0x0A:
      ++row;
      break;
    default:
      if (text) {
        const uint32_t a =
            static_cast<uint32_t>((page & 7) * GetWord(bda, bda::kPageBytes) + (row * columns + column) * 2);
        memory_.Plane(0, a) = ch;
      } else {
        DrawGlyph(ch, row, column, colour, 0);
      }
      if (++column >= columns) {
        column = 0;
        ++row;
      }
      break;
  }
  if (row >= rows) {
    row = static_cast<uint8_t>(rows - 1);
    // The new line takes the attribute of the cell the cursor is on.
    uint8_t fill = 0;
    if (text) {
      const uint32_t a = static_cast<uint32_t>(GetWord(bda, bda::kPageStart) + (row * columns + column) * 2);
      fill = memory_.Plane(1, a);
    }
    ScrollUp(1, fill, 0, 0, static_cast<uint8_t>(rows - 1), static_cast<uint8_t>(columns - 1));
  }
  SetCursor(page, row, column);
}

}  // namespace machine
