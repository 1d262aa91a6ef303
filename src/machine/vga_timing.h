// Beam timing of the VGA, decoded from the CRTC, sequencer and misc
// registers, and the beam position derived from virtual time.
//
// Models: the dot clock picked by the misc register (25.175 or 28.322 MHz),
// 8- or 9-dot characters and the halved dot clock, horizontal total and
// display end, vertical total, display end and retrace start with their
// overflow bits, and the retrace end rule (the retrace stops at the first
// line whose low four bits equal CRTC 0x11 bits 0-3). Input status 1 is
// computed from the position when read, never counted by polling.
// Leaves out: horizontal retrace and blanking positions within a line
// (bit 0 reads 1 from the horizontal display end to the end of the line),
// vertical blanking (only the retrace and display enable are visible to the
// CPU), interlace.
//
// Mode 13h and mode 3 give 449 lines of 31.78 us, 70.086 Hz; mode 12h 525
// lines, 59.94 Hz.
#pragma once
#include <cstdint>

#include "machine/time.h"
#include "machine/vga_registers.h"

namespace machine {

struct BeamTiming {
  uint32_t dot_hz = 25175000;
  uint32_t dots_per_line = 800;
  uint32_t display_dots = 640;
  uint32_t total_lines = 449;
  uint32_t display_lines = 400;
  uint32_t retrace_start = 412;
  uint32_t retrace_end = 414;  // first line after the retrace

  uint64_t dots_per_frame() const { return uint64_t{dots_per_line} * total_lines; }
  double RefreshHz() const { return static_cast<double>(dot_hz) / static_cast<double>(dots_per_frame()); }
  bool operator==(const BeamTiming&) const = default;
};

BeamTiming DecodeBeamTiming(const VgaRegisters& r);

// Virtual time against dot clocks since an epoch (the start of a frame).
class BeamClock {
 public:
  struct Position {
    uint64_t frame;  // frames since the epoch
    uint32_t line;
    uint32_t dot;
  };

  void Restart(const BeamTiming& timing, Time epoch) {
    timing_ = timing;
    epoch_ = epoch;
    cached_start_ = 1;
    cached_end_ = 0;
  }
  const BeamTiming& timing() const { return timing_; }
  Time epoch() const { return epoch_; }

  // Dot clocks elapsed from the epoch to t (0 before it).
  uint64_t DotsAt(Time t) const;
  // The first time at which DotsAt reaches `dots`.
  Time TimeOfDots(uint64_t dots) const;
  Position At(Time t) const;
  uint8_t Status(Time t) const;  // input status 1 bits 0 and 3
  // Start of the next vertical retrace strictly after t.
  Time NextRetraceStart(Time t) const;
  // The first time after t at which Status may change (a display edge or a
  // line start).
  Time NextStatusChange(Time t) const;

 private:
  void CacheFrameOf(Time t) const;

  BeamTiming timing_;
  Time epoch_ = 0;
  // The frame last asked about, so that positions within it need only
  // 64-bit arithmetic: start and end times and the start's fraction of a
  // dot (in units x dot_hz).
  mutable uint64_t cached_frame_ = 0;
  mutable Time cached_start_ = 1, cached_end_ = 0;
  mutable uint64_t cached_remainder_ = 0;
};

}  // namespace machine
