/*
 * Turns VGA register values into frame geometry, then answers where the beam is at a virtual time
 * and when its state next changes. The queries turn time into a dot count through DotsAt, split
 * that by line and frame length, and go back to time through TimeOfDots. DotsAt keeps the last
 * frame's bounds in mutable members, so even const calls write shared state.
 */
#include "machine/vga_timing.h"

#include <algorithm>

namespace machine {
namespace {

using namespace vga;

__extension__ typedef unsigned __int128 Wide;

constexpr uint32_t kClock25MHz = 25175000;
constexpr uint32_t kClock28MHz = 28322000;

uint32_t TenBits(uint8_t low, uint8_t overflow, int bit8, int bit9) {
  return low | ((overflow >> bit8) & 1u) << 8 | ((overflow >> bit9) & 1u) << 9;
}

}  // namespace

BeamTiming DecodeBeamTiming(const VgaRegisters& r) {
  BeamTiming t;
  // Clock select 1 alone gives 28.322 MHz; every other value falls back to 25.175 MHz.
  t.dot_hz = ((r.misc & kMiscClockSelect) >> 2) == 1 ? kClock28MHz : kClock25MHz;
  const uint8_t clocking = r.seq[kSeqClocking];
  const uint32_t char_dots = (clocking & kSeqEightDots) ? 8 : 9;
  // A halved dot clock makes every character last twice as long.
  const uint32_t clock_div = (clocking & kSeqHalfDotClock) ? 2 : 1;
  t.dots_per_line = (r.crtc[kCrtcHorizontalTotal] + 5u) * char_dots * clock_div;
  t.display_dots = std::min(t.dots_per_line, (r.crtc[kCrtcHorizontalDisplayEnd] + 1u) * char_dots * clock_div);
  const uint8_t ov = r.crtc[kCrtcOverflow];
  // A register of 0xBF with overflow bit 0 set and bit 5 clear gives 447, so 449 lines.
  t.total_lines = TenBits(r.crtc[kCrtcVerticalTotal], ov, 0, 5) + 2;
  t.display_lines = std::min(t.total_lines, TenBits(r.crtc[kCrtcDisplayEnd], ov, 1, 6) + 1);
  t.retrace_start = std::min(t.total_lines - 1, TenBits(r.crtc[kCrtcRetraceStart], ov, 2, 7));
  // Subtracting modulo 16 finds the first matching line: start 412 (low bits 12) and end bits 14
  // give 2 lines. Equal bits mean a full 16, not none.
  uint32_t length = (r.crtc[kCrtcRetraceEnd] - t.retrace_start) & 0x0F;
  if (length == 0) length = 16;
  t.retrace_end = t.retrace_start + length;
  return t;
}

void BeamClock::CacheFrameOf(Time t) const {
  const uint64_t dots = static_cast<uint64_t>(static_cast<Wide>(t - epoch_) * timing_.dot_hz / kUnitsPerSecond);
  const uint64_t frame_dots = timing_.dots_per_frame();
  cached_frame_ = dots / frame_dots;
  cached_start_ = TimeOfDots(cached_frame_ * frame_dots);
  cached_end_ = TimeOfDots((cached_frame_ + 1) * frame_dots);
  // The start time is rounded up to a whole unit, so it lies up to a fraction of a dot late.
  // Carrying that excess makes DotsAt agree exactly with the full 128-bit division.
  cached_remainder_ = static_cast<uint64_t>(static_cast<Wide>(cached_start_ - epoch_) * timing_.dot_hz -
                                            static_cast<Wide>(cached_frame_ * frame_dots) * kUnitsPerSecond);
}

uint64_t BeamClock::DotsAt(Time t) const {
  if (t <= epoch_) return 0;
  // Restart leaves start 1 and end 0, a range no time fits, so the first query refills the cache.
  if (t < cached_start_ || t >= cached_end_) CacheFrameOf(t);
  // Within one frame the product stays far below 2^64.
  return cached_frame_ * timing_.dots_per_frame() +
         ((t - cached_start_) * timing_.dot_hz + cached_remainder_) / kUnitsPerSecond;
}

Time BeamClock::TimeOfDots(uint64_t dots) const {
  // Rounding up keeps DotsAt of the result from falling one dot short, and NextStatusChange from
  // returning t itself.
  const Wide units = (static_cast<Wide>(dots) * kUnitsPerSecond + timing_.dot_hz - 1) / timing_.dot_hz;
  return epoch_ + static_cast<Time>(units);
}

BeamClock::Position BeamClock::At(Time t) const {
  const uint64_t dots = DotsAt(t);
  const uint64_t frame_dots = timing_.dots_per_frame();
  const uint64_t in_frame = dots % frame_dots;
  return {dots / frame_dots, static_cast<uint32_t>(in_frame / timing_.dots_per_line),
          static_cast<uint32_t>(in_frame % timing_.dots_per_line)};
}

uint8_t BeamClock::Status(Time t) const {
  const Position p = At(t);
  uint8_t status = 0;
  // The retrace may run past the last line into the next frame's first lines.
  const uint32_t wrapped = p.line + timing_.total_lines;
  if ((p.line >= timing_.retrace_start && p.line < timing_.retrace_end) ||
      (wrapped >= timing_.retrace_start && wrapped < timing_.retrace_end))
    status |= kStatusVerticalRetrace;
  if (p.line >= timing_.display_lines || p.dot >= timing_.display_dots) status |= kStatusDisplayDisabled;
  return status;
}

Time BeamClock::NextStatusChange(Time t) const {
  const uint64_t dots = DotsAt(t);
  const uint64_t line_start = dots - dots % timing_.dots_per_line;
  const uint64_t dot = dots - line_start;
  const uint64_t in_frame_line = (dots % timing_.dots_per_frame()) / timing_.dots_per_line;
  // With 640 of 800 dots shown, dot 100 of a visible line leads to 640, dot 700 to the next line.
  const bool edge_ahead = in_frame_line < timing_.display_lines && dot < timing_.display_dots;
  return TimeOfDots(line_start + (edge_ahead ? timing_.display_dots : timing_.dots_per_line));
}

Time BeamClock::NextRetraceStart(Time t) const {
  const Position p = At(t);
  const uint64_t frame_dots = timing_.dots_per_frame();
  uint64_t target = p.frame * frame_dots + uint64_t{timing_.retrace_start} * timing_.dots_per_line;
  while (TimeOfDots(target) <= t) target += frame_dots;
  return TimeOfDots(target);
}

}  // namespace machine
