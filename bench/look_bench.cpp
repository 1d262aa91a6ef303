// The sharp and crt looks painted at window and video sizes, every row of
// each picture different from the last (as in the parts that change every
// pixel every frame), so every iteration paints the whole picture. A look's cost per
// second of show is the time a picture takes times 70 (the 400-line modes)
// or 60 (the 480-line mode).
#include <benchmark/benchmark.h>

#include <vector>

#include "player/look/look_painter.h"

namespace {

void BM_Paint(benchmark::State& state) {
  const auto look = static_cast<player::Look>(state.range(0));
  const int source_width = static_cast<int>(state.range(1)), source_height = static_cast<int>(state.range(2));
  const int width = static_cast<int>(state.range(3)), height = static_cast<int>(state.range(4));
  // Two noise pictures in turn: every row differs from the last picture's.
  std::vector<uint32_t> pictures[2];
  uint32_t seed = 1;
  for (std::vector<uint32_t>& picture : pictures) {
    picture.resize(static_cast<size_t>(source_width) * source_height);
    for (uint32_t& p : picture) {
      seed = seed * 1103515245 + 12345;
      p = (seed >> 8) & 0xFFFFFF;
    }
  }
  player::LookPainter painter;
  int turn = 0;
  for (auto _ : state) {
    painter.Paint(pictures[turn].data(), source_width, source_height, source_width, look, width, height);
    turn ^= 1;
    benchmark::DoNotOptimize(painter.picture().data());
  }
}

constexpr int kSharp = static_cast<int>(player::Look::kSharp), kCrt = static_cast<int>(player::Look::kCrt);
BENCHMARK(BM_Paint)
    ->ArgNames({"look", "sw", "sh", "w", "h"})
    ->Args({kSharp, 320, 200, 1280, 960})
    ->Args({kSharp, 640, 480, 1280, 960})
    ->Args({kCrt, 320, 200, 1280, 960})
    ->Args({kCrt, 640, 480, 1280, 960})
    ->Args({kCrt, 720, 400, 1280, 960})
    ->Args({kCrt, 320, 200, 1440, 1080})
    ->Args({kCrt, 320, 200, 2880, 2160})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
