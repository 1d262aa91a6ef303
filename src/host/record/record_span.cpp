#include "host/record/record_span.h"

namespace host {

std::filesystem::path StretchStartFile(const std::filesystem::path& stretch_video) {
  return stretch_video.string() + ".start";
}

uint64_t FirstFrameAtOrAfter(machine::Time origin, machine::Time t, int fps) {
  if (t <= origin) return 0;
  const auto rate = static_cast<uint64_t>(fps);
  const machine::Time d = t - origin;
  // The estimate is within one frame; step to the exact one.
  uint64_t n = d / machine::kUnitsPerSecond * rate + d % machine::kUnitsPerSecond * rate / machine::kUnitsPerSecond;
  while (n > 0 && FrameMoment(origin, n - 1, fps) >= t) --n;
  while (FrameMoment(origin, n, fps) < t) ++n;
  return n;
}

}  // namespace host
