#include "player/look/sharp_axis.h"

#include <algorithm>

namespace player {

SharpAxis MakeSharpAxis(int source, int out) {
  SharpAxis axis;
  axis.source_size = source;
  axis.out_size = out;
  axis.factor = std::max(1, out / source);
  // Positions in units of 1/out of an enlarged pixel: output pixel i spans
  // [i * big, (i + 1) * big), source pixel s spans [s * k * out, (s + 1) * k * out).
  const int64_t big = static_cast<int64_t>(source) * axis.factor;
  const int64_t source_span = static_cast<int64_t>(axis.factor) * out;
  // Weights from rounded cumulative positions, so each pixel's add up exactly.
  auto cumulative = [big](int64_t offset) {
    return static_cast<int>((offset * 2 * SharpAxis::kWeightOne + big) / (2 * big));
  };
  axis.first.reserve(static_cast<size_t>(out) + 1);
  for (int i = 0; i < out; ++i) {
    axis.first.push_back(static_cast<int>(axis.taps.size()));
    const int64_t lo = i * big, hi = lo + big;
    int done = 0;
    for (int64_t s = lo / source_span; s * source_span < hi && s < source; ++s) {
      const int64_t end = std::min(hi, (s + 1) * source_span);
      const int upto = cumulative(end - lo);
      if (upto > done) axis.taps.push_back({static_cast<int>(s), static_cast<uint16_t>(upto - done)});
      done = upto;
    }
  }
  axis.first.push_back(static_cast<int>(axis.taps.size()));
  return axis;
}

}  // namespace player
