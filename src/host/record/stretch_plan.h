// How a recording is cut into stretches encoded side by side: how many
// stretches, how many encoders at a time, how many threads each.
#pragma once

namespace host {

// The shortest stretch a plan gives.
constexpr double kShortestStretchSeconds = 2;

struct StretchPlan {
  int stretches = 1;  // 1: one encoder for the whole recording, as before
  int encoders = 1;   // encoding at the same time
  int threads = 0;    // each encoder's threads; 0 for the quality's own figure
  double shortest_seconds = kShortestStretchSeconds;  // where the run ends early too
};

// The cores this process may run on (sched_getaffinity), at least 1.
int AvailableCores();

// The plan for a recording of `seconds` at `width`x`height` on `cores`. For the tests only,
// BEATFLASH_TEST_STRETCHES=N in the environment asks for N stretches of
// any length, two at a time with one thread each (1: one encoder).
StretchPlan PlanStretches(int cores, double seconds, int width, int height);

}  // namespace host
