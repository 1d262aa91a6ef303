#pragma once
// Integer-only signal helpers. Every sample the composer writes is built from
// these, so the module comes out bit-identical on any compiler and machine.

#include <cstdint>
#include <vector>

namespace composer {

// Signals are Q15: full scale is +-32767.
constexpr int32_t kFullScale = 32767;
// Envelopes and gains are Q30: 1.0 is 1 << 30.
constexpr int64_t kUnityQ30 = int64_t{1} << 30;

// Sine of a 32-bit phase (one cycle spans the whole range), Q15.
int32_t Sine(uint32_t phase);

// Phase at `position` of a wave that completes exactly `cycles` cycles every
// `length` samples. It depends only on position mod length, so anything built
// from it repeats every `length` samples bit for bit (what sample loops need).
uint32_t CyclicPhase(uint64_t position, uint64_t cycles, uint64_t length);

// Phase advance per sample for a frequency given in millihertz.
uint32_t PhaseStep(uint64_t millihertz, uint64_t rate);

// Number of samples in `milliseconds` at `rate`.
uint32_t SamplesIn(uint32_t milliseconds, uint32_t rate);

// White noise from a fixed-seed xorshift generator, Q15.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed) {}
  int32_t Next();

 private:
  uint32_t state_;
};

// Exponential decay: loses 1/time_constant of its value every step.
class Decay {
 public:
  Decay(int64_t start_q30, uint32_t time_constant) : value_(start_q30), time_constant_(time_constant) {}
  int64_t Value() const { return value_; }
  void Step() { value_ -= value_ / time_constant_; }

 private:
  int64_t value_;
  int64_t time_constant_;
};

// One-pole low-pass; coefficient is Q16 (65536 passes everything through).
class OnePole {
 public:
  explicit OnePole(int32_t coefficient_q16) : coefficient_(coefficient_q16) {}
  int32_t Low(int32_t x);
  int32_t High(int32_t x) { return x - Low(x); }

 private:
  int64_t coefficient_;
  int64_t state_ = 0;
};

// Multiplies a Q15 signal by a Q30 gain.
int32_t ApplyGain(int32_t x, int64_t gain_q30);

// Gentle saturation for inputs up to 1.5 x full scale; output stays in Q15.
int32_t SoftClip(int32_t x);

// Scales a signal so its loudest point is +-127 and rounds it to signed 8 bit.
std::vector<int8_t> ToPcm8(const std::vector<int32_t>& signal);

// Linear fade to silence over the last `length` samples (one-shot endings).
void FadeOutTail(std::vector<int32_t>& signal, uint32_t length);

}  // namespace composer
