#include "host/record/stretch_plan.h"

#include <sched.h>

#include <algorithm>
#include <cstdlib>

namespace host {
namespace {

// Measured at 1440x1080 (bench/record_cores.sh): an encoder with four frame
// threads keeps about three cores busy and stays near 170 MB with its
// replay; so a third of the cores run an encoder each, at most five to stay
// within 1 GB together. Two cores gain nothing from splitting: one encoder
// with its own threads, as before.
constexpr int kThreadsPerEncoder = 4;
constexpr int kCoresPerEncoder = 3;
constexpr int kMostEncoders = 5;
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

StretchPlan PlanStretches(int cores, double seconds) {
  if (const char* forced = std::getenv("BEATFLASH_TEST_STRETCHES"); forced && *forced) {
    const int n = std::atoi(forced);
    if (n > 1) return {n, 2, 1};
    return {};
  }
  const int encoders = std::min(kMostEncoders, cores / kCoresPerEncoder);
  if (encoders < 2) return {};
  const int longest = static_cast<int>(seconds / kShortestStretchSeconds);
  const int stretches = std::min(encoders * kStretchesPerEncoder, longest);
  if (stretches < 2) return {};
  return {stretches, std::min(encoders, stretches), kThreadsPerEncoder};
}

}  // namespace host
