// Run-time services: heap arena, random generator, command-line words.
#include <gtest/gtest.h>

#include "machine/machine.h"

namespace {

// Checks three run-time services on their own: a first-fit heap that rounds sizes up to 8 bytes
// and joins freed neighbours, the random generator, and the splitting of the command line. Running
// out of heap ends the program, which RunProgram reports as a value the test can inspect.
TEST(Heap, FirstFitWithMergingAndFreeCount) {
  machine::Heap heap(1024);
  EXPECT_EQ(heap.FreeBytes(), 1024u);
  void* a = heap.Allocate(100);  // rounds to 104
  void* b = heap.Allocate(8);
  void* c = heap.Allocate(200);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(heap.FreeBytes(), 1024u - 104 - 8 - 200);
  heap.Release(a, 100);
  heap.Release(b, 8);  // merges with a's block
  EXPECT_EQ(heap.LargestFree(), 1024u - 104 - 8 - 200);
  // 112 is exactly 104 + 8, so it fits at a's address only if the two freed blocks were joined.
  void* d = heap.Allocate(112);
  EXPECT_EQ(d, a) << "first fit reuses the merged hole";
  EXPECT_EQ(heap.Allocate(2000), nullptr);
  // Sizes whose rounding would wrap to a tiny block are refused too.
  EXPECT_EQ(heap.Allocate(0xFFFFFFFFu), nullptr);
  // The smallest 32-bit size whose rounding up to 8 wraps to 0.
  EXPECT_EQ(heap.Allocate(0xFFFFFFF9u), nullptr);
  EXPECT_EQ(heap.FreeBytes(), 1024u - 112 - 200);
}

TEST(Runtime, HeapOverflowIsRunTimeError203ThroughTheEndPath) {
  machine::Machine pc;
  const machine::ProgramTerminated end = machine::RunProgram(pc, [] {
    machine::Machine::Current().runtime().Allocate(10'000'000);
  });
  EXPECT_EQ(end.exit_code, 203);
  EXPECT_EQ(end.runtime_error, 203);
}

TEST(Runtime, RandomBelowStepsTheSeedAsTheRunTimeDoes) {
  machine::Machine pc;
  machine::Runtime& rt = pc.runtime();
  EXPECT_EQ(rt.rand_seed, 0u);
  uint32_t seed = 0;
  for (int i = 0; i < 5; ++i) {
    seed = seed * 134775813u + 1u;
    // The seed steps first, then the high half of seed * 255 is the result, so it lies in 0 to
    // 254. From seed 0 the first two results are 0 and 8.
    EXPECT_EQ(rt.RandomBelow(255), static_cast<uint16_t>((static_cast<uint64_t>(seed) * 255) >> 32));
  }
  EXPECT_EQ(rt.rand_seed, seed);
}

TEST(Runtime, CommandLineWordsSplitAtBlanksAndCutTo255) {
  machine::Machine pc;
  pc.runtime().SetCommandLine({"-ei", "a b", std::string(300, 'x')});
  // Three strings give four words, because the blank inside the second one splits it.
  EXPECT_EQ(pc.runtime().ParamCount(), 4);
  EXPECT_EQ(pc.runtime().ParamStr(2), "a");
  EXPECT_EQ(pc.runtime().ParamStr(3), "b");
  EXPECT_EQ(pc.runtime().ParamStr(4).size(), 255u);
  EXPECT_EQ(pc.runtime().ParamStr(5), "");
}

}  // namespace
