/*
 * Builds waveforms from integers alone: a sine table computed at compile time is read by phase,
 * and the noise, filter, gain and clipping helpers shape the result. A phase is a 32-bit fraction
 * of a cycle, so adding steps wraps from one cycle into the next. ToPcm8 comes last and scales by
 * the signal's own peak, so only relative levels before it matter.
 */
#include "composer/fixed_point.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace composer {
namespace {

constexpr int kTableBits = 12;
constexpr int kTableSize = 1 << kTableBits;
constexpr int64_t kHalfPiQ30 = 1686629713;  // pi/2 * 2^30

// sin(x) for x in [0, pi/2], both Q30: a Taylor series to x^11, evaluated in
// Horner form. The error stays below 1e-7, far finer than 8-bit output.
constexpr int64_t QuarterSineQ30(int64_t x) {
  const int64_t x2 = (x * x) >> 30;
  int64_t t = kUnityQ30;
  // The divisors are 10*11, 8*9 and so on down to 2*3, innermost term first. The loop leaves
  // sin(x)/x, hence the final multiplication by x.
  for (int64_t divisor : {110, 72, 42, 20, 6}) {
    t = kUnityQ30 - ((x2 * t) >> 30) / divisor;
  }
  return (x * t) >> 30;
}

constexpr int32_t QuarterSineQ15(int step) {
  const int64_t q30 = QuarterSineQ30(kHalfPiQ30 * step / (kTableSize / 4));
  // Rounding sin(pi/2) gives 32768, one above full scale, so the peak needs the cap.
  return static_cast<int32_t>(std::min<int64_t>((q30 + (1 << 14)) >> 15, kFullScale));
}

// The extra last entry repeats entry 0, so Sine can read index + 1 even at index 4095.
constexpr std::array<int32_t, kTableSize + 1> make_sine_table() {
  std::array<int32_t, kTableSize + 1> table{};
  constexpr int quarter = kTableSize / 4;
  for (int i = 0; i <= kTableSize; ++i) {
    const int k = i % kTableSize;
    if (k < quarter) {
      table[i] = QuarterSineQ15(k);
    } else if (k < 2 * quarter) {
      table[i] = QuarterSineQ15(2 * quarter - k);
    } else if (k < 3 * quarter) {
      table[i] = -QuarterSineQ15(k - 2 * quarter);
    } else {
      table[i] = -QuarterSineQ15(kTableSize - k);
    }
  }
  return table;
}

constexpr std::array<int32_t, kTableSize + 1> kSineTable = make_sine_table();

}  // namespace

int32_t Sine(uint32_t phase) {
  const uint32_t index = phase >> (32 - kTableBits);
  const int32_t fraction = static_cast<int32_t>((phase >> (32 - kTableBits - 15)) & 0x7FFF);
  const int32_t a = kSineTable[index];
  const int32_t b = kSineTable[index + 1];
  return a + (((b - a) * fraction) >> 15);
}

uint32_t CyclicPhase(uint64_t position, uint64_t cycles, uint64_t length) {
  // Reducing modulo length before the shift keeps the dividend within 64 bits for lengths up to
  // 2^32; length must not be zero. Position 32 in a 128-sample cycle gives 2^30, a quarter turn.
  return static_cast<uint32_t>((((position * cycles) % length) << 32) / length);
}

uint32_t PhaseStep(uint64_t millihertz, uint64_t rate) {
  return static_cast<uint32_t>((millihertz << 32) / (rate * 1000));
}

uint32_t SamplesIn(uint32_t milliseconds, uint32_t rate) {
  return static_cast<uint32_t>(uint64_t{milliseconds} * rate / 1000);
}

// Zero maps to itself here, so the seed must be nonzero.
int32_t Noise::Next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return static_cast<int32_t>(state_ >> 16) - 32768;
}

int32_t OnePole::Low(int32_t x) {
  // The state keeps 16 extra fraction bits so small coefficients still move.
  const int64_t target = int64_t{x} << 16;
  state_ += ((target - state_) * coefficient_) >> 16;
  return static_cast<int32_t>(state_ >> 16);
}

int32_t ApplyGain(int32_t x, int64_t gain_q30) { return static_cast<int32_t>((int64_t{x} * gain_q30) >> 30); }

int32_t SoftClip(int32_t x) {
  // y = 1.5u - 0.5u^3 with u = x / 1.5: unity slope near zero, flat at the top.
  const int64_t u = std::clamp<int64_t>(int64_t{x} * 2 / 3, -kFullScale, kFullScale);
  const int64_t cube = (u * u * u) >> 30;
  return static_cast<int32_t>((3 * u) / 2 - cube / 2);
}

std::vector<int8_t> ToPcm8(const std::vector<int32_t>& signal) {
  // Starting at 1 keeps silent input from dividing by zero.
  int64_t peak = 1;
  for (int32_t v : signal) {
    peak = std::max<int64_t>(peak, std::abs(int64_t{v}));
  }
  std::vector<int8_t> out;
  out.reserve(signal.size());
  for (int32_t v : signal) {
    const int64_t scaled = int64_t{v} * 127 * 2;
    // Adding half the divisor with the value's sign rounds halves away from zero: at peak 1000,
    // 500 scales to 63.5 and becomes 64, and -500 becomes -64.
    const int64_t rounded = (scaled + (scaled >= 0 ? peak : -peak)) / (2 * peak);
    out.push_back(static_cast<int8_t>(std::clamp<int64_t>(rounded, -127, 127)));
  }
  return out;
}

void FadeOutTail(std::vector<int32_t>& signal, uint32_t length) {
  const size_t n = std::min<size_t>(length, signal.size());
  const size_t start = signal.size() - n;
  for (size_t i = 0; i < n; ++i) {
    signal[start + i] =
        static_cast<int32_t>(int64_t{signal[start + i]} * static_cast<int64_t>(n - i) / static_cast<int64_t>(n));
  }
}

}  // namespace composer
