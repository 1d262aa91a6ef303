// The GF1 mixer: 18 active voices playing looped samples for 60 seconds of
// card time, reported as times faster than real time ("x_real_time").
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "machine/machine.h"

namespace {

constexpr double kCardSeconds = 60.0;
constexpr uint16_t kBase = 0x220;

void Write8(machine::Machine& pc, uint8_t reg, uint8_t v) {
  pc.Out8(kBase + 0x103, reg);
  pc.Out8(kBase + 0x105, v);
}
// The 16-bit data port sits one below the 8-bit one that Write8 uses, so the register is selected
// the same way but the value goes to base+0x104.
void Write16(machine::Machine& pc, uint8_t reg, uint16_t v) {
  pc.Out8(kBase + 0x103, reg);
  pc.Out16(kBase + 0x104, v);
}
// The address is split over two neighbouring registers: bits 7 to 19 go in the first, the low
// seven bits go to the top of the second. For 0x5949 that gives 0xB2 and 0x9200.
void Address(machine::Machine& pc, uint8_t reg, uint32_t a) {
  Write16(pc, reg, static_cast<uint16_t>((a >> 7) & 0x1FFF));
  Write16(pc, static_cast<uint8_t>(reg + 1), static_cast<uint16_t>((a & 0x7F) << 9));
}

// 18 voices on looped samples of different lengths, pitches and pans; with
// `ramping`, every voice also runs a slow bidirectional volume ramp, so the
// gains change all the time.
void SetUpVoices(machine::Machine& pc, bool ramping) {
  Write8(pc, 0x4C, 0);
  Write8(pc, 0x4C, 1);
  Write8(pc, 0x4C, 7);
  Write8(pc, 0x0E, 0xC0 | 17);
  pc.Out8(kBase, 0x09);
  for (int v = 0; v < 18; ++v) {
    const uint32_t start = 0x1000 + static_cast<uint32_t>(v) * 0x4000;
    // The longest sample, voice 17's, has 8409 bytes, which stays below the 0x4000 spacing, so no
    // sample overwrites the next.
    const uint32_t length = 2000 + static_cast<uint32_t>(v) * 377;
    for (uint32_t i = 0; i < length; ++i) {
      Write16(pc, 0x43, static_cast<uint16_t>(start + i));
      // The last samples lie above 0xFFFF, so the address bits over 16 must be written too.
      Write8(pc, 0x44, static_cast<uint8_t>((start + i) >> 16));
      pc.Out8(kBase + 0x107, static_cast<uint8_t>(std::lround(90 * std::sin(i * 0.05 * (v + 1)))));
    }
    // The register writes below go to the voice selected here, so this must come before them.
    pc.Out8(kBase + 0x102, static_cast<uint8_t>(v));
    Write8(pc, 0x00, 2);
    Write16(pc, 0x01, static_cast<uint16_t>(600 + 97 * v));
    Write8(pc, 0x0C, static_cast<uint8_t>(v % 16));
    Write16(pc, 0x09, static_cast<uint16_t>(0xB000 + 0x200 * v));
    Address(pc, 0x0A, start);
    Address(pc, 0x02, start);
    Address(pc, 0x04, start + length);
    // Started only now, once the position and both loop ends are set.
    Write8(pc, 0x00, 0x08);
    if (ramping) {
      Write8(pc, 0x06, 0x40 | 3);
      Write8(pc, 0x07, 0x90);
      Write8(pc, 0x08, 0xD0);
      Write8(pc, 0x0D, 0x18);
    }
  }
}

void MixEighteenVoices(benchmark::State& state, bool ramping) {
  machine::Machine pc;
  machine::Gf1Card& card = *pc.gf1();
  SetUpVoices(pc, ramping);
  card.SetCapture(true);
  size_t frames = 0;
  for (auto _ : state) {
    pc.BusyWaitUntil(pc.now() + machine::SecondsToUnits(kCardSeconds));
    // The card has to catch up with the clock before the drain, or the end of the minute would be
    // missing from this iteration.
    card.RenderToNow();
    card.output().Drain([&](int, const int16_t* lr, size_t n) {
      benchmark::DoNotOptimize(lr);
      frames += n;
    });
  }
  // A rate counter is divided by the measured time: iterations of 0.5 s each would show 120.
  state.counters["x_real_time"] =
      benchmark::Counter(kCardSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}

void BM_Mix18VoicesSteady(benchmark::State& state) { MixEighteenVoices(state, false); }
void BM_Mix18VoicesRamping(benchmark::State& state) { MixEighteenVoices(state, true); }
BENCHMARK(BM_Mix18VoicesSteady)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mix18VoicesRamping)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
