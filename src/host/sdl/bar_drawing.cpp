/*
 * Paints the overlay line, the control bar and the help panel over the picture with SDL, using
 * console glyphs. Positions come from the caller's layout and boxes, and nothing is kept between
 * calls. Each element is drawn back to front, paper before letters, because later fills blend over
 * earlier ones. Sizes are in unscaled pixels multiplied by the scale, so everything grows
 * together.
 */
#include "host/sdl/bar_drawing.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "player/controls.h"
#include "player/window_title.h"

namespace host {
namespace {

constexpr uint32_t kInk = 0xFFFFFF;
constexpr uint32_t kDim = 0xA8A8A8;     // the console's light grey
constexpr uint32_t kPlayed = 0x55FFFF;  // the console's bright cyan
constexpr uint32_t kMark = 0xFFFF55;    // and its yellow, for the part starts
constexpr uint8_t kPaperAlpha = 0xA0;   // translucent black behind the letters
constexpr int kPad = 3;                 // pixels of paper around a text, before scaling

// Code page 437 glyphs for the buttons.
constexpr char kPlayGlyph[] = "\x10";   // a right-pointing triangle
constexpr char kPauseGlyph[] = "\xBA";  // a double upright bar
constexpr char kNoteGlyph[] = "\x0E";   // two quavers
constexpr char kFullGlyph[] = "\xFE";   // a small square
constexpr char kHelpGlyph[] = "?";

// Scales a full alpha by the opacity, clamped to 0..1: 0.5 of 0xA0 (160) is 80.
uint8_t Alpha(double opacity, uint8_t full) {
  return static_cast<uint8_t>(std::lround(std::clamp(opacity, 0.0, 1.0) * full));
}

void Fill(SDL_Renderer* r, const SDL_Rect& box, uint32_t rgb, uint8_t alpha) {
  // Set before each fill, since without blending the alpha would have no effect and the paper
  // would be solid.
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(r, rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF, alpha);
  SDL_RenderFillRect(r, &box);
}

// One byte is one cell in code page 437, so the byte count is the width; UTF-8 text would measure
// too wide.
int TextWidth(std::string_view s, int scale) { return static_cast<int>(s.size()) * ConsoleText::kCellWidth * scale; }

// `s` on its own paper with its top left at x, y.
void Label(SDL_Renderer* r, const ConsoleText& text, int x, int y, int scale, std::string_view s, double opacity) {
  // The paper is wider and higher than the text by kPad on each side, which is why the letters
  // start kPad further in.
  Fill(r, {x, y, TextWidth(s, scale) + 2 * kPad * scale, (ConsoleText::kCellHeight + 2 * kPad) * scale}, 0,
       Alpha(opacity, kPaperAlpha));
  text.Draw(x + kPad * scale, y + kPad * scale, scale, s, kInk, Alpha(opacity, 0xFF));
}

// `s` centred in `box`.
void Centred(const ConsoleText& text, const Box& box, int scale, std::string_view s, uint32_t rgb, uint8_t alpha) {
  // A box without width is an element the layout leaves out.
  if (box.w <= 0) return;
  const int x = box.x + (box.w - TextWidth(s, scale)) / 2;
  const int y = box.y + (box.h - ConsoleText::kCellHeight * scale) / 2;
  text.Draw(x, y, scale, s, rgb, alpha);
}

}  // namespace

void DrawLine(SDL_Renderer* renderer, const ConsoleText& text, const Box& picture, int scale, const std::string& line,
              double opacity) {
  if (line.empty() || opacity <= 0) return;
  Label(renderer, text, picture.x + 8 * scale, picture.y + 8 * scale, scale, line, opacity);
}

void DrawBar(SDL_Renderer* renderer, const ConsoleText& text, const BarLayout& l, const player::ControlBarState& bar,
             std::optional<int> hover_x) {
  if (bar.opacity <= 0) return;
  const int s = l.scale;
  const uint8_t ink = Alpha(bar.opacity, 0xFF);
  Fill(renderer, {l.bar.x, l.bar.y, l.bar.w, l.bar.h}, 0, Alpha(bar.opacity, kPaperAlpha));
  // The button shows what pressing it would do: the triangle while paused, the bars while playing.
  Centred(text, l.play, s, bar.paused ? kPlayGlyph : kPauseGlyph, kInk, ink);
  Centred(text, l.time, s, bar.time_text, kInk, ink);
  Centred(text, l.part, s, bar.part_text, kDim, ink);
  const std::string volume = bar.muted ? std::string(kNoteGlyph) + " off"
                                       : std::string(kNoteGlyph) + " " + std::to_string(static_cast<int>(std::lround(bar.volume_db)));
  Centred(text, l.volume, s, volume, bar.muted ? kDim : kInk, ink);
  Centred(text, l.full_screen, s, kFullGlyph, bar.full_screen ? kPlayed : kInk, ink);
  Centred(text, l.help, s, kHelpGlyph, bar.help ? kPlayed : kInk, ink);

  // The seek bar: the line, the part played, the part starts, the place.
  const Box& t = l.track;
  // The place as a fraction of the length; the played part and the knob both use it, so they stay
  // aligned.
  const double at = player::FractionOf(bar.seconds, bar.total);
  Fill(renderer, {t.x, t.y, t.w, t.h}, kDim, Alpha(bar.opacity, 0x80));
  Fill(renderer, {t.x, t.y, l.SeekX(at) - t.x, t.h}, kPlayed, ink);
  for (const player::Chapter& c : bar.chapters) {
    const int x = l.SeekX(player::FractionOf(c.start, bar.total));
    // The mark is centred on its start and sticks out above and below the line: at scale 2 it is 2
    // pixels wide and reaches 4 past each edge.
    Fill(renderer, {x - s / 2, t.y - 2 * s, std::max(1, s), t.h + 4 * s}, kMark, ink);
  }
  const int knob = 3 * s;
  // A square of 6 scaled pixels a side, centred on the place and drawn last so that marks do not
  // cover it.
  Fill(renderer, {l.SeekX(at) - knob, t.y + t.h / 2 - knob, 2 * knob, 2 * knob}, kInk, ink);

  // Without a known length, a pointer position has no time to show.
  if (!hover_x || bar.total <= 0) return;
  const double fraction = l.SeekFraction(*hover_x);
  // Three scaled pixels as a fraction of the track: at scale 2 on a 600-pixel track that is 0.01.
  // A part start within this reach is named instead of the time.
  const double reach = t.w > 0 ? 3.0 * s / t.w : 0;
  const player::Chapter* near = player::ChapterNear(bar.chapters, bar.total, fraction, reach);
  const std::string label = near ? player::ChapterLabel(*near)
                                 : player::ClockText(player::SeekFromFraction(fraction, bar.total));
  const int w = TextWidth(label, s) + 2 * kPad * s;
  // Centred on the pointer, but held within the bar's ends.
  const int x = std::clamp(*hover_x - w / 2, l.bar.x, l.bar.x + l.bar.w - w);
  Label(renderer, text, x, l.bar.y - (ConsoleText::kCellHeight + 2 * kPad + 4) * s, s, label, bar.opacity);
}

void DrawHelp(SDL_Renderer* renderer, const ConsoleText& text, const Box& picture, int scale) {
  const std::vector<std::string> lines = player::HelpLines();
  size_t widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, line.size());
  const int row = ConsoleText::kCellHeight * scale;
  // The panel is sized by its longest line, with 2 * kPad of margin on each side, matching the
  // text offset below.
  const int w = TextWidth(std::string(widest, ' '), scale) + 4 * kPad * scale;
  const int h = static_cast<int>(lines.size()) * row + 4 * kPad * scale;
  // A panel larger than the picture starts at the picture's edge, so the beginning of the text
  // stays visible.
  const int x = picture.x + std::max(0, (picture.w - w) / 2);
  const int y = picture.y + std::max(0, (picture.h - h) / 2);
  Fill(renderer, {x, y, w, h}, 0, 0xD0);
  for (size_t i = 0; i < lines.size(); ++i)
    text.Draw(x + 2 * kPad * scale, y + 2 * kPad * scale + static_cast<int>(i) * row, scale, lines[i], kInk, 0xFF);
}

}  // namespace host
