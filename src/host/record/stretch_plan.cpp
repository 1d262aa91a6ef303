#include "host/record/stretch_plan.h"

#include <sched.h>

#include <algorithm>
#include <cstdlib>

namespace host {
namespace {

// Measured at 1440x1080 on the show's hardest stretch (20-30 s): an
// encoder with three frame threads keeps 3.2 cores busy and peaks at 253 MB
// with its replay process (two threads: 2.4 cores, 237 MB; four: 3.3 cores,
// 273 MB). So a third of the cores run an encoder each, as many as fit in
// 1 GB together with the process that starts them (three at 1440x1080;
// bigger pictures take more each). Up to five cores gain nothing from
// splitting: one encoder with its own threads, as before.
constexpr int kThreadsPerEncoder = 3;
constexpr int kCoresPerEncoder = 3;
constexpr double kEncoderMegabytes = 253;  // at 1440x1080, and at least that below it
constexpr double kMeasuredPixels = 1440.0 * 1080.0;
// The recording's own process (the run, the sound's encoding, the joins):
// all processes peaked at 1092 MB with four encoders of 253 MB each.
constexpr double kParentMegabytes = 80;
constexpr double kAllProcessesMegabytes = 1024;
// More stretches than encoders, so that one slow stretch (the noise parts)
// does not leave the others' cores idle at the end; none shorter than this,
// since each costs a replay to its start and an encoder start.
constexpr int kStretchesPerEncoder = 3;
constexpr double kShortestStretchSeconds = 4;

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
    if (n > 1) return {n, 2, 1};
    return {};
  }
  const double each = kEncoderMegabytes * std::max(1.0, width * static_cast<double>(height) / kMeasuredPixels);
  const int encoders = std::min(static_cast<int>((kAllProcessesMegabytes - kParentMegabytes) / each), cores / kCoresPerEncoder);
  if (encoders < 2) return {};
  const int longest = static_cast<int>(seconds / kShortestStretchSeconds);
  const int stretches = std::min(encoders * kStretchesPerEncoder, longest);
  if (stretches < 2) return {};
  return {stretches, std::min(encoders, stretches), kThreadsPerEncoder};
}

}  // namespace host
