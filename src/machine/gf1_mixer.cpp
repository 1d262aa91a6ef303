#include "machine/gf1_mixer.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace machine {
namespace {

using namespace gf1;

// Attenuation in volume-index steps for pan positions 0 (left) .. 15.
constexpr std::array<uint16_t, 16> kPanAttenuation = {0,   13,  26,  41,  57,  72,  94,  116,
                                                      141, 169, 203, 244, 297, 372, 500, 4095};

struct AmplitudeTable {
  AmplitudeTable() {
    value[0] = 0.0f;
    for (int i = 1; i <= kMaxVolumeIndex; ++i)
      value[i] = static_cast<float>(std::exp2((i - kMaxVolumeIndex) / 256.0));
  }
  std::array<float, kMaxVolumeIndex + 1> value;
};
const AmplitudeTable kAmplitude;

// One sample, 16-bit scale times 512: the two neighbours interpolated by the
// 9-bit fraction. 8-bit samples come out at twice the scale (fixed by the
// gain).
template <bool kSixteen>
inline int32_t Fetch(const uint8_t* dram, uint32_t pos) {
  const uint32_t a = pos >> kFractionBits;
  const int32_t frac = static_cast<int32_t>(pos & ((1u << kFractionBits) - 1));
  int32_t s0, s1;
  if constexpr (kSixteen) {
    auto word = [dram](uint32_t address) {
      const uint32_t byte = (address & 0xC0000) | ((address << 1) & 0x3FFFE);
      return static_cast<int32_t>(static_cast<int16_t>(dram[byte] | dram[byte + 1] << 8));
    };
    s0 = word(a);
    s1 = word(a + 1);
  } else {
    s0 = static_cast<int8_t>(dram[a & kDramMask]);
    s1 = static_cast<int8_t>(dram[(a + 1) & kDramMask]);
  }
  return s0 * 512 + (s1 - s0) * frac;
}

// The current address has reached the end (forward) or the start (backward).
void PassBoundary(Gf1Voice& v) {
  if (v.control & kIrqEnable) v.control |= kIrqPending;
  const bool backward = (v.control & kBackward) != 0;
  if (v.control & kLoop) {
    const uint32_t span = v.end > v.start ? v.end - v.start : 0;
    uint32_t over = backward ? v.start - v.current : v.current - v.end;
    if (span == 0) {
      v.current = backward ? v.end : v.start;
      return;
    }
    over %= span;  // a step longer than the loop wraps more than once
    if (v.control & kBidirectional) {
      v.control ^= kBackward;
      v.current = backward ? v.start + over : v.end - over;
    } else {
      v.current = backward ? v.end - over : v.start + over;
    }
  } else if (v.volume_control & kRollOver) {
    // The end only raises the IRQ; the voice plays on.
  } else {
    v.control |= kStopped;
    v.current = backward ? v.start : v.end;
  }
}

// Frames of a running voice at constant gains; returns the frames done, fewer
// than `n` when the voice stopped on its way.
template <bool kSixteen>
uint32_t MixRunning(Gf1Voice& v, const uint8_t* dram, float* out, uint32_t n, float gl, float gr) {
  uint32_t pos = v.current;
  const uint32_t step = v.Step();
  uint32_t i = 0;
  while (i < n) {
    bool boundary = false;
    if (!(v.control & kBackward)) {
      const uint32_t end = v.end;
      while (i < n) {
        const float s = static_cast<float>(Fetch<kSixteen>(dram, pos));
        out[2 * i] += s * gl;
        out[2 * i + 1] += s * gr;
        ++i;
        pos = (pos + step) & kAddressMask;
        if (pos >= end) {
          boundary = true;
          break;
        }
      }
    } else {
      const uint32_t start = v.start;
      while (i < n) {
        const float s = static_cast<float>(Fetch<kSixteen>(dram, pos));
        out[2 * i] += s * gl;
        out[2 * i + 1] += s * gr;
        ++i;
        pos = (pos - step) & kAddressMask;
        if (pos <= start) {
          boundary = true;
          break;
        }
      }
    }
    v.current = pos;
    if (!boundary) break;
    PassBoundary(v);
    pos = v.current;
    if (!v.Running()) break;
  }
  return i;
}

// The frames of a running voice when nothing of it is heard (no one takes
// the sound, or its gains are zero): the addresses step as MixRunning steps
// them, frame for frame, with the stretches up to the next boundary counted
// out at once. Returns the frames done.
uint32_t AdvanceRunning(Gf1Voice& v, uint32_t n) {
  constexpr uint64_t kNoBoundary = ~uint64_t{0};
  uint32_t pos = v.current;
  const uint64_t step = v.Step();
  uint32_t i = 0;
  while (i < n) {
    const bool backward = (v.control & kBackward) != 0;
    // Frames until the address reaches the end (or the start, backward).
    uint64_t to_boundary;
    if (!backward) {
      to_boundary = pos + step >= v.end ? 1 : step == 0 ? kNoBoundary : (v.end - pos + step - 1) / step;
    } else {
      to_boundary = pos <= v.start + step ? 1 : step == 0 ? kNoBoundary : (pos - v.start + step - 1) / step;
    }
    const uint64_t k = std::min<uint64_t>(n - i, to_boundary);
    const bool wraps = backward ? k * step > pos : pos + k * step > kAddressMask;
    bool boundary;
    if (wraps) {
      // The address wraps round the 20-bit space on the way: one frame as
      // the chip takes it.
      pos = (backward ? pos - static_cast<uint32_t>(step) : pos + static_cast<uint32_t>(step)) & kAddressMask;
      ++i;
      boundary = backward ? pos <= v.start : pos >= v.end;
    } else {
      pos = static_cast<uint32_t>(backward ? pos - k * step : pos + k * step);
      i += static_cast<uint32_t>(k);
      boundary = k == to_boundary;
    }
    v.current = pos;
    if (!boundary) continue;
    PassBoundary(v);
    pos = v.current;
    if (!v.Running()) break;
  }
  return i;
}

// `n` frames at the voice's present volume and pan.
void MixSteady(Gf1Voice& v, const uint8_t* dram, float* out, uint32_t n) {
  if (!out) {
    if (v.Running()) AdvanceRunning(v, n);
    return;
  }
  const bool sixteen = (v.control & kSixteenBit) != 0;
  const float scale = sixteen ? 1.0f / 512.0f : 0.5f;
  const float gl = Gf1Gain(v.volume, kPanAttenuation[v.pan & 15]) * scale;
  const float gr = Gf1Gain(v.volume, kPanAttenuation[15 - (v.pan & 15)]) * scale;
  if (gl == 0.0f && gr == 0.0f) {
    // Nothing to hear: only the address moves.
    if (v.Running()) AdvanceRunning(v, n);
    return;
  }
  uint32_t done = 0;
  if (v.Running()) {
    done = sixteen ? MixRunning<true>(v, dram, out, n, gl, gr) : MixRunning<false>(v, dram, out, n, gl, gr);
  }
  if (done == n) return;
  // A halted voice keeps putting out the sample at its address.
  const float s = static_cast<float>(sixteen ? Fetch<true>(dram, v.current) : Fetch<false>(dram, v.current));
  const float l = s * gl, r = s * gr;
  for (uint32_t i = done; i < n; ++i) {
    out[2 * i] += l;
    out[2 * i + 1] += r;
  }
}

void SetVolume(Gf1Voice& v, int volume) {
  v.volume = static_cast<uint16_t>(std::clamp(volume, 0, static_cast<int>(kMaxVolumeIndex)));
}

// The ramp has reached or passed its bound in its direction.
void PassRampBound(Gf1Voice& v, int volume) {
  const int low = v.RampLow(), high = v.RampHigh();
  const bool down = (v.volume_control & kBackward) != 0;
  if (v.volume_control & kIrqEnable) v.volume_control |= kIrqPending;
  if (v.volume_control & kLoop) {
    if (v.volume_control & kBidirectional) {
      v.volume_control ^= kBackward;
      volume = down ? std::min(low + (low - volume), high) : std::max(high - (volume - high), low);
    } else {
      volume = down ? high : low;
    }
  } else {
    v.volume_control |= kStopped;
    volume = down ? low : high;
  }
  SetVolume(v, volume);
}

void RampStep(Gf1Voice& v) {
  const int n = v.RampIncrement();
  if (!(v.volume_control & kBackward)) {
    const int volume = v.volume + n;
    if (volume >= v.RampHigh()) {
      PassRampBound(v, volume);
    } else {
      SetVolume(v, volume);
    }
  } else {
    const int volume = v.volume - n;
    if (volume <= v.RampLow()) {
      PassRampBound(v, volume);
    } else {
      SetVolume(v, volume);
    }
  }
}

// The ramp of a voice no one hears over `frames` frames: the steps its
// counter comes to, each as RampStep takes it, with the steps that stay
// short of the bound counted out at once.
void StepRampUnheard(Gf1Voice& v, uint32_t frames) {
  while (frames > 0 && v.Ramping() && v.RampIncrement() != 0) {
    const uint32_t period = v.RampPeriod();
    const uint32_t first = v.ramp_counter < period ? period - v.ramp_counter : 1;  // frames to the next step
    if (frames < first) {
      v.ramp_counter = static_cast<uint16_t>(v.ramp_counter + frames);
      return;
    }
    const uint32_t steps = 1 + (frames - first) / period;
    const int n = v.RampIncrement();
    const bool down = (v.volume_control & kBackward) != 0;
    // Steps that leave the volume strictly inside the bound.
    const int room = down ? v.volume - v.RampLow() - 1 : v.RampHigh() - v.volume - 1;
    const uint32_t free_steps = room < 0 ? 0 : static_cast<uint32_t>(room / n);
    const uint32_t plain = std::min(steps, free_steps);
    SetVolume(v, down ? v.volume - static_cast<int>(plain) * n : v.volume + static_cast<int>(plain) * n);
    if (plain == steps) {
      v.ramp_counter = static_cast<uint16_t>(frames - first - (steps - 1) * period);
      return;
    }
    // The step after the plain ones reaches the bound.
    frames -= first + plain * period;
    v.ramp_counter = 0;
    RampStep(v);
  }
}

}  // namespace

float Gf1Gain(uint16_t volume_index, uint16_t attenuation) {
  return volume_index > attenuation ? kAmplitude.value[volume_index - attenuation] : 0.0f;
}

uint16_t Gf1PanAttenuation(uint8_t pan) { return kPanAttenuation[pan & 15]; }

void Gf1BeginRamp(Gf1Voice& v, bool restart) {
  if (restart) v.ramp_counter = 0;
  if (!v.Ramping()) return;
  if (!(v.volume_control & kBackward)) {
    if (v.volume >= v.RampHigh()) PassRampBound(v, v.RampHigh());
  } else {
    if (v.volume <= v.RampLow()) PassRampBound(v, v.RampLow());
  }
}

void Gf1MixVoice(Gf1Voice& v, const uint8_t* dram, float* out, uint32_t frames) {
  if (!out) {
    // Unheard, the address and the ramp go their own ways: the address
    // stepping reads nothing the ramp changes (the roll-over bit is the
    // driver's alone), and the ramp reads nothing of the address.
    if (v.Running()) AdvanceRunning(v, frames);
    StepRampUnheard(v, frames);
    return;
  }
  while (frames > 0) {
    const bool stepping = v.Ramping() && v.RampIncrement() != 0;
    uint32_t run = frames;
    uint32_t period = 0;
    if (stepping) {
      period = v.RampPeriod();
      run = std::min(frames, v.ramp_counter < period ? period - v.ramp_counter : 1u);
    }
    MixSteady(v, dram, out, run);
    if (out) out += 2 * static_cast<size_t>(run);
    frames -= run;
    if (stepping) {
      v.ramp_counter = static_cast<uint16_t>(v.ramp_counter + run);
      if (v.ramp_counter >= period) {
        v.ramp_counter = 0;
        RampStep(v);
      }
    }
  }
}

}  // namespace machine
