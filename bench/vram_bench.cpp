// Video-memory byte stores through the platform path, as the parts make
// them: mode 13h (chain-4, straight onto storage) and the planar 256-colour
// mode (map mask per pixel group, through the card's write path), with and
// without a frame sink composing the picture row by row.
#include <benchmark/benchmark.h>

#include "machine/machine.h"
#include "platform/pc.h"

namespace {

class NullSink final : public machine::FrameSink {
 public:
  void OnFrame(const machine::Frame& frame) override { benchmark::DoNotOptimize(frame.pixels.data()); }
};

void BM_ChainedByteWrite(benchmark::State& state) {
  machine::Machine pc;
  BiosSetVideoMode(0x13);
  NullSink sink;
  if (state.range(0)) pc.vga().SetFrameSink(&sink);
  uint16_t offset = 0;
  for (auto _ : state) {
    PokeB(0xA000, offset, static_cast<uint8_t>(offset));
    offset = static_cast<uint16_t>(offset + 1 == 64000 ? 0 : offset + 1);
  }
  state.counters["show_s"] = machine::UnitsToSeconds(pc.now());
}
BENCHMARK(BM_ChainedByteWrite)->Arg(0)->Arg(1)->ArgName("composing");

// A row of 320 bytes through the run path (PokeRunB), as the formula parts
// write them; "per_byte" is the host time of one byte of it.
void BM_ChainedRowStore(benchmark::State& state) {
  machine::Machine pc;
  BiosSetVideoMode(0x13);
  NullSink sink;
  if (state.range(0)) pc.vga().SetFrameSink(&sink);
  uint8_t row[320];
  for (int x = 0; x < 320; ++x) row[x] = static_cast<uint8_t>(x);
  uint16_t offset = 0;
  for (auto _ : state) {
    PokeRunB(0xA000, offset, row, 320);
    offset = static_cast<uint16_t>(offset + 320 == 64000 ? 0 : offset + 320);
  }
  state.counters["per_byte"] =
      benchmark::Counter(320.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChainedRowStore)->Arg(0)->Arg(1)->ArgName("composing");

// A 200-byte column, 320 bytes apart, as the columns part writes them.
void BM_ChainedColumnStore(benchmark::State& state) {
  machine::Machine pc;
  BiosSetVideoMode(0x13);
  uint8_t column[200];
  for (int y = 0; y < 200; ++y) column[y] = static_cast<uint8_t>(y);
  uint16_t x = 0;
  for (auto _ : state) {
    PokeColumnB(0xA000, x, 320, column, 200);
    x = static_cast<uint16_t>(x + 1 == 320 ? 0 : x + 1);
  }
  state.counters["per_byte"] =
      benchmark::Counter(200.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChainedColumnStore);

void BM_UnchainedByteWrite(benchmark::State& state) {
  machine::Machine pc;
  BiosSetVideoMode(0x12);
  OutPortB(0x3C4, 0x04);
  OutPortB(0x3C5, 0x06);  // chain-4 off
  OutPortB(0x3C4, 0x02);
  NullSink sink;
  if (state.range(0)) pc.vga().SetFrameSink(&sink);
  uint16_t offset = 0;
  for (auto _ : state) {
    PokeB(0xA000, offset, static_cast<uint8_t>(offset));
    offset = static_cast<uint16_t>(offset + 1 == 61440 ? 0 : offset + 1);
  }
}
BENCHMARK(BM_UnchainedByteWrite)->Arg(0)->Arg(1)->ArgName("composing");

void BM_MapMaskAndPixel(benchmark::State& state) {
  machine::Machine pc;
  BiosSetVideoMode(0x12);
  OutPortB(0x3C4, 0x04);
  OutPortB(0x3C5, 0x06);
  OutPortB(0x3C4, 0x02);
  uint16_t x = 0;
  for (auto _ : state) {
    OutPortB(0x3C5, static_cast<uint8_t>(1u << (x & 3)));
    PokeB(0xA000, static_cast<uint16_t>(x >> 2), 7);
    ++x;
  }
}
BENCHMARK(BM_MapMaskAndPixel);

void BM_StatusPoll(benchmark::State& state) {
  machine::Machine pc;
  BiosSetVideoMode(0x13);
  for (auto _ : state) benchmark::DoNotOptimize(InPortB(0x3DA));
}
BENCHMARK(BM_StatusPoll);

// One second of show time of a full-screen part: wait for the retrace, then
// write all 64000 pixels, every frame. "speed" is show time over host time.
void BM_FullScreenPartSecond(benchmark::State& state) {
  NullSink sink;
  double show = 0;
  for (auto _ : state) {
    machine::Machine pc;
    BiosSetVideoMode(0x13);
    if (state.range(0)) pc.vga().SetFrameSink(&sink);
    const machine::Time end = pc.now() + machine::SecondsToUnits(1.0);
    uint8_t colour = 0;
    while (pc.now() < end) {
      while (InPortB(0x3DA) & 0x08) {
      }
      while (!(InPortB(0x3DA) & 0x08)) {
      }
      for (uint16_t a = 0; a < 64000; ++a) PokeB(0xA000, a, static_cast<uint8_t>(a + colour));
      ++colour;
    }
    show += machine::UnitsToSeconds(pc.now());
  }
  state.counters["speed"] = benchmark::Counter(show, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullScreenPartSecond)->Arg(0)->Arg(1)->ArgName("composing")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
