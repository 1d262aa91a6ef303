// The platform access fast path: what one port write or one read of the
// BIOS tick counter costs the host.
#include <benchmark/benchmark.h>

#include "machine/machine.h"
#include "platform/pc.h"

namespace {

void BM_PortWrite(benchmark::State& state) {
  machine::Machine pc;
  uint8_t v = 0;
  for (auto _ : state) {
    OutPortB(0x80, v++);  // the POST diagnostic port: nobody answers
  }
}
BENCHMARK(BM_PortWrite);

void BM_PortWriteToPicMask(benchmark::State& state) {
  machine::Machine pc;
  for (auto _ : state) OutPortB(0x21, 0x00);
}
BENCHMARK(BM_PortWriteToPicMask);

void BM_TickCountRead(benchmark::State& state) {
  machine::Machine pc;
  for (auto _ : state) benchmark::DoNotOptimize(TickCount());
}
BENCHMARK(BM_TickCountRead);

}  // namespace

BENCHMARK_MAIN();
