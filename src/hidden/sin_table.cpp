#include <cmath>

#include "hidden/point_cloud.h"

void BuildSinTable() {
  // Extended precision throughout, as the x87 computes it, so that every
  // entry rounds the way the figures were laid out for.
  constexpr long double kPi = 3.14159265358979323846264338327950288L;
  for (uint16_t i = 0; i < kSinSteps; ++i) {
    const long double angle = static_cast<long double>(i) * kPi / 1800.0L;
    PointCloud.SinTable[i] = static_cast<int16_t>(std::lround(32767.0L * std::sin(angle)));
  }
}
