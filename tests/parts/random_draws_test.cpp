// How many random numbers each part draws. Every part after the first
// continues the generator where the one before left it, so a draw missing
// or added anywhere changes every later noise picture of the show.
#include <gtest/gtest.h>

#include <cstdint>

#include "parts/dot_grid_parts.h"
#include "parts/fire_part.h"
#include "parts/formula_parts.h"
#include "parts_machine.h"
#include "platform/marker.h"

namespace {

// The generator's steps from `from` to `to`: seed = seed * 134775813 + 1.
// Its period is 2^32, so the count is unique; `limit` bounds the search.
uint64_t StepsBetween(uint32_t from, uint32_t to, uint64_t limit) {
  uint32_t seed = from;
  for (uint64_t steps = 0; steps <= limit; ++steps) {
    if (seed == to) return steps;
    seed = seed * 134775813u + 1u;
  }
  return UINT64_MAX;
}

struct Draws {
  uint64_t draws;
  uint64_t frames;
};

// Runs `part` in a marked stretch from a seed of our own choosing.
Draws DrawsOf(test::PartsMachine& m, void (*part)()) {
  constexpr uint32_t kStartSeed = 0x1234ABCD;
  m.pc.runtime().rand_seed = kStartSeed;
  MarkPartStart("part");
  part();
  MarkPartEnd();
  const uint64_t frames = m.pc.markers().stretches().back().frames;
  return {StepsBetween(kStartSeed, m.pc.runtime().rand_seed, 100'000'000), frames};
}

TEST(RandomDraws, EachPartDrawsItsFixedNumber) {
  struct Case {
    const char* name;
    void (*part)();
    uint64_t fixed;      // drawn once per run of the part
    uint64_t per_frame;  // drawn per frame (a frame is one cycle where the part counts cycles)
  };
  const Case cases[] = {
      {"noise", &NoisePart, 8192, 1},            // the word table, then one stride a frame
      {"noise zoom", &NoiseZoomPart, 0, 1386},   // two of the three passes over 33 x 21 dots
      {"noise wave", &NoiseWavePart, 0, 3162},   // both patterns over 51 x 31 dots
      {"fire", &FirePart, 642, 642},             // the initial field, then two seed rows of 321
  };
  for (const Case& c : cases) {
    test::PartsMachine m;
    const Draws d = DrawsOf(m, c.part);
    ASSERT_GT(d.frames, 1u) << c.name;
    EXPECT_EQ(d.draws, c.fixed + c.per_frame * d.frames) << c.name << ", " << d.frames << " frames";
  }
}

}  // namespace
