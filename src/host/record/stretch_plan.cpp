#include "host/record/stretch_plan.h"

#include <sched.h>

#include <algorithm>
#include <cstdlib>

namespace host {
namespace {

// Measured at 1440x1080 with the standard setting. x264 spends the least
// CPU on a frame with few frame threads (one thread: 311 CPU seconds for
// the whole show, three: 331), but each encoder holds its frames: its own
// memory is 133 MB with one thread, 188 MB with three and 236 MB with six,
// and ffmpeg's shared libraries add 41 MB once. So the encoders that fit
// in 1 GB (four at 1440x1080; bigger pictures take more each) get six
// threads each, which keeps them busy where a frame thread waits for the
// one before it: four encoders keep about fifteen cores at work. Up to
// five cores gain nothing from splitting: one encoder, as before.
constexpr int kThreadsPerEncoder = 6;
constexpr int kCoresPerEncoder = 4;
constexpr double kEncoderMegabytes = 236;  // at 1440x1080, and at least that below it
constexpr double kSharedMegabytes = 41;
constexpr double kMeasuredPixels = 1440.0 * 1080.0;
constexpr double kEncodersMegabytes = 1024;
constexpr int kLeastCoresToSplit = 6;
// More stretches than encoders, of about equal cost (stretch_cost.h), handed
// out as encoders free up, so that no encoder waits long for the last; none
// shorter than kShortestStretchSeconds, since each costs a replay to its
// start and an encoder start.
constexpr int kStretchesPerEncoder = 4;

}  // namespace

int AvailableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(1, CPU_COUNT(&set));
}

StretchPlan PlanStretches(int cores, double seconds, int width, int height) {
  if (const char* forced = std::getenv("BEATFLASH_TEST_STRETCHES"); forced && *forced) {
    const int n = std::atoi(forced);
    if (n > 1) return {n, 2, 1, 0};
    return {};
  }
  if (cores < kLeastCoresToSplit) return {};
  const double each = kEncoderMegabytes * std::max(1.0, width * static_cast<double>(height) / kMeasuredPixels);
  const int fit = static_cast<int>((kEncodersMegabytes - kSharedMegabytes) / each);
  const int encoders = std::min(fit, std::max(2, (cores + kCoresPerEncoder / 2) / kCoresPerEncoder));
  if (encoders < 2) return {};
  const int longest = static_cast<int>(seconds / kShortestStretchSeconds);
  const int stretches = std::min(encoders * kStretchesPerEncoder, longest);
  if (stretches < 2) return {};
  return {stretches, std::min(encoders, stretches), kThreadsPerEncoder};
}

}  // namespace host
