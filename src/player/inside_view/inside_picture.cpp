/*
 * Paints one InsideModel as pixels. DrawInsideView sizes and clears the picture, then runs one
 * function for each panel over a shared Canvas. Positions come from InsideLayout, largely in
 * character cells of 8x16 pixels, and the changing words come from the inside_text functions.
 * Later drawing covers earlier drawing, so a panel lays its ground first and its bars, marks and
 * text after it.
 */
#include "player/inside_view/inside_picture.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "machine/vga_fonts.h"
#include "player/inside_view/inside_text.h"

namespace player {
namespace {

using L = InsideLayout;

constexpr uint32_t kPaper = 0x0C0C14;
constexpr uint32_t kInk = 0xB8B8B8;
constexpr uint32_t kHeading = 0x6C9CFF;
constexpr uint32_t kDim = 0x505060;
constexpr uint32_t kPlayingPaper = 0x283C64;
constexpr uint32_t kPlayingInk = 0xFFFFFF;
constexpr uint32_t kBarPaper = 0x202030;
constexpr uint32_t kVolumeInk = 0x3CC850;
constexpr uint32_t kPlaceInk = 0xC8A03C;
constexpr uint32_t kScopeInk = 0x50E0E0;
constexpr uint32_t kRetracePaper = 0x2C2C50;
constexpr uint32_t kFlashInk = 0xFFFFFF;
constexpr uint32_t kKeyboardInk = 0x40FF40;
constexpr uint32_t kWrittenOutline = 0xFFFFFF;

// CP437 arrows for a ramp's direction.
constexpr char kUp = 0x18, kDown = 0x19;

// Keeps references to the frame and the font, so both must outlive it. Clipping uses the frame's
// width and height at the time of each call, so the pixels must already match that size.
class Canvas {
 public:
  explicit Canvas(machine::Frame& f) : f_(f), font_(machine::SystemFonts()) {}

  // The rectangle is cut to the picture: x = -3 with w = 10 fills columns 0 to 6.
  void Fill(int x, int y, int w, int h, uint32_t rgb) {
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(f_.width, x + w), y1 = std::min(f_.height, y + h);
    for (int yy = y0; yy < y1; ++yy) std::fill(&f_.pixels[Index(x0, yy)], &f_.pixels[Index(x0, yy)] + std::max(0, x1 - x0), rgb);
  }
  void Dot(int x, int y, uint32_t rgb) {
    if (x >= 0 && y >= 0 && x < f_.width && y < f_.height) f_.pixels[Index(x, y)] = rgb;
  }
  void Outline(int x, int y, int w, int h, uint32_t rgb) {
    Fill(x, y, w, 1, rgb);
    Fill(x, y + h - 1, w, 1, rgb);
    Fill(x, y, 1, h, rgb);
    Fill(x + w - 1, y, 1, h, rgb);
  }
  // Text at a cell of the grid, clipped at `max_chars`.
  void Text(int column, int line, const std::string& text, uint32_t ink, size_t max_chars = 1000) {
    const size_t n = std::min(text.size(), max_chars);
    for (size_t i = 0; i < n; ++i) Glyph((column + static_cast<int>(i)) * L::kCell, line * L::kLine, text[i], ink);
  }
  void Glyph(int x, int y, char ch, uint32_t ink) {
    // Plain char may be signed, so without the cast a CP437 code above 127 would become a negative
    // index.
    const auto& glyph = font_.glyph8x16[static_cast<unsigned char>(ch)];
    for (int row = 0; row < 16; ++row) {
      for (int bit = 0; bit < 8; ++bit) {
        // The top bit is the leftmost dot. Clear bits draw nothing, so text keeps the ground
        // beneath it.
        if (glyph[row] & (0x80 >> bit)) Dot(x + bit, y + row, ink);
      }
    }
  }

 private:
  size_t Index(int x, int y) const { return static_cast<size_t>(y) * f_.width + x; }
  machine::Frame& f_;
  const machine::VgaFonts& font_;
};

void DrawPattern(Canvas& c, const PatternPanel& p) {
  c.Text(0, 0, "PATTERN  " + PositionText(p), kHeading);
  if (!p.known) return;
  // Three blanks stand over the row number and its mark. Each heading is then 5 + 9 = 14
  // characters wide, the same as the "|" and 13-character cell below it.
  std::string header = "   ";
  for (int i = 0; i < L::kChannelsShown && i < static_cast<int>(p.channels.size()); ++i) {
    const int channel = p.channels[i] + 1;
    header += "|ch" + std::string(channel < 10 ? "0" : "") + std::to_string(channel) + std::string(9, ' ');
  }
  c.Text(0, L::kPatternTop, header, kDim);
  // The playing row sits on the middle line, the rows around it above and below.
  const int middle = L::kPatternTop + 1 + 8;
  for (const PatternLine& line : p.lines) {
    const int y = middle + (line.row - p.row);
    if (line.playing) c.Fill(0, y * L::kLine, L::kWidth, L::kLine, kPlayingPaper);
    c.Text(0, y, PatternLineText(p, line, L::kChannelsShown), line.playing ? kPlayingInk : kInk);
  }
}

void DrawBar(Canvas& c, int x, int y, int w, double fraction, uint32_t ink) {
  c.Fill(x, y + 4, w, 8, kBarPaper);
  // Adding 0.5 rounds to the nearest pixel: a quarter of a 96-pixel bar is 24 pixels. The clamp
  // keeps a fraction outside 0..1 from running past the track.
  c.Fill(x, y + 4, static_cast<int>(std::clamp(fraction, 0.0, 1.0) * w + 0.5), 8, ink);
}

void DrawScope(Canvas& c, int x, int y, int w, const std::vector<float>& scope) {
  c.Fill(x, y + 1, w, L::kLine - 2, kBarPaper);
  if (scope.empty()) return;
  // Scaled to the voice's own peak (the bar beside it tells the loudness),
  // so that a quiet voice shows its wave too.
  float peak = 64.0f;
  // The starting peak of 64 keeps near silence from being magnified to full height, and keeps the
  // division below away from zero.
  for (float s : scope) peak = std::max(peak, std::abs(s));
  for (int i = 0; i < w; ++i) {
    // Picks one sample for each column without averaging: with 630 samples on 272 columns, column
    // 100 shows sample 231.
    const float s = scope[static_cast<size_t>(i) * scope.size() / w];
    // The wave swings at most 6 pixels about the line's middle. It is subtracted because y grows
    // downwards while a positive sample should point up.
    c.Dot(x + i, y + 8 - static_cast<int>(s / peak * 6.0f), kScopeInk);
  }
}

void DrawVoices(Canvas& c, const std::vector<VoiceLine>& voices) {
  const int header = L::kVoicesTop - 1;
  for (const auto& [column, name] : {std::pair{0, "vc"}, {3, "chan"}, {8, "note"}, {16, "freq"}, {21, "volume"},
                                     {35, "pan"}, {40, "place"}, {54, "scope"}})
    c.Text(column, header, name, kHeading);
  int line = L::kVoicesTop;
  for (const VoiceLine& v : voices) {
    if (line >= L::kVoicesTop + L::kMaxVoiceLines) break;
    const int y = line * L::kLine;
    c.Text(0, line, VoiceText(v), kInk);
    DrawBar(c, 21 * L::kCell, y, 12 * L::kCell, v.volume / 4095.0, kVolumeInk);
    if (v.ramp != 0) c.Glyph(33 * L::kCell, y, v.ramp > 0 ? kUp : kDown, kVolumeInk);
    // Pan: 16 places on a 4-cell track.
    c.Fill(35 * L::kCell, y + 7, 32, 2, kBarPaper);
    // Two pixels a place: pan 15 starts at pixel 30 and ends exactly at the end of the 32-pixel
    // track.
    c.Fill(35 * L::kCell + v.pan * 2, y + 3, 2, 10, kInk);
    DrawBar(c, 40 * L::kCell, y, 12 * L::kCell, v.place, kPlaceInk);
    if (v.looping) c.Glyph(52 * L::kCell, y, 'L', kPlaceInk);
    DrawScope(c, 54 * L::kCell, y, 34 * L::kCell, v.scope);
    ++line;
  }
}

void DrawPalette(Canvas& c, const PalettePanel& p) {
  c.Text(L::kPaletteX / L::kCell, L::kVoicesTop - 1, "PALETTE", kHeading);
  for (int i = 0; i < 256; ++i) {
    // Sixteen entries a row: entry 35 is column 3 of row 2, at x = 765, y = 352. Sixteen columns
    // of 15 pixels just reach the picture's right edge.
    const int x = L::kPaletteX + (i % 16) * L::kPaletteCellW, y = L::kPaletteY + (i / 16) * L::kPaletteCellH;
    c.Fill(x, y, L::kPaletteCellW, L::kPaletteCellH, p.rgb[i]);
    if (p.written[i]) c.Outline(x, y, L::kPaletteCellW, L::kPaletteCellH, kWrittenOutline);
  }
}

// The kNoSlot test has to come first: an unlearned frame_slot or player_slot is also -1 and would
// otherwise claim the BIOS's ticks. A busy tick gets the last, neutral colour.
uint32_t SlotInk(const TimeLinePanel& t, int slot) {
  if (slot == 0 || slot == TimeMark::kNoSlot) return 0xFFD040;
  if (slot == t.frame_slot) return 0x40D0FF;
  if (slot == t.player_slot) return 0xFF60D0;
  return 0xC0C0C0;
}

void DrawTimeLine(Canvas& c, const TimeLinePanel& t) {
  const int label_line = L::kTimeLineY / L::kLine - 1;
  c.Text(0, label_line, "TIME LINE  " + TimeLineText(t), kHeading);
  const int y = L::kTimeLineY + L::kLine;  // the band below the labels' line
  const int h = L::kTimeLineH - L::kLine;
  c.Fill(0, y, L::kWidth, h, kBarPaper);
  for (const auto& [from, to] : t.retraces) {
    const int x0 = t.X(from, L::kWidth), x1 = t.X(to, L::kWidth);
    // Both end columns are included, so even a retrace shorter than one pixel's time stays
    // visible.
    c.Fill(x0, y, std::max(1, x1 - x0 + 1), h, kRetracePaper);
  }
  // Marks go over the retrace shading. A keyboard mark takes the lower half of the band and a
  // flash the upper half, so both can be seen in one column.
  for (const TimeMark& m : t.marks) {
    const int x = t.X(m.when, L::kWidth);
    switch (m.kind) {
      case TimeMark::kTimer:
        c.Fill(x, y, 1, h, SlotInk(t, m.slot));
        c.Glyph(x - 3, L::kTimeLineY, SlotLetter(t, m.slot), SlotInk(t, m.slot));
        break;
      case TimeMark::kKeyboard:
        c.Fill(x, y + h / 2, 1, h / 2, kKeyboardInk);
        break;
      case TimeMark::kFlash:
        c.Fill(x, y, 1, h / 2, kFlashInk);
        break;
    }
  }
  const std::string legend = "B BIOS  F frame  P player  ! slot busy  (white: flash, green: keyboard, shaded: retrace)";
  c.Text(0, (y + h) / L::kLine, legend, kDim);
}

void DrawParts(Canvas& c, const PartsPanel& p) {
  const int n = static_cast<int>(p.names.size());
  if (n > 0) {
    // The parts share the 120 cells evenly: seven parts get 17 cells each, and names are cut to 16
    // to leave a gap. Above 120 parts the width stays 1 and no name fits.
    const int width = std::max(1, L::kWidth / L::kCell / n);
    for (int i = 0; i < n; ++i) {
      const bool current = i == p.current;
      if (current) c.Fill(i * width * L::kCell, L::kPartsLine * L::kLine, width * L::kCell, L::kLine, kPlayingPaper);
      c.Text(i * width, L::kPartsLine, p.names[i], current ? kPlayingInk : kDim, static_cast<size_t>(width - 1));
    }
  }
  c.Text(0, L::kPartsLine + 1, "PARTS  " + PartsText(p), kHeading);
}

}  // namespace

void DrawInsideView(const InsideModel& model, machine::Frame& picture) {
  picture.width = L::kWidth;
  picture.height = L::kHeight;
  // Refills the whole picture, so nothing from the previous frame shows through, and gives Canvas
  // the pixel count its indexing relies on.
  picture.pixels.assign(static_cast<size_t>(L::kWidth) * L::kHeight, kPaper);
  Canvas c(picture);
  DrawPattern(c, model.pattern);
  DrawVoices(c, model.voices);
  DrawPalette(c, model.palette);
  DrawTimeLine(c, model.time_line);
  DrawParts(c, model.parts);
}

}  // namespace player
