#include "composer/instruments.h"

#include <algorithm>
#include <array>

#include "composer/fixed_point.h"

namespace composer {
namespace {

// Lead and pad hold 64 samples per cycle (128 cycles per 8192-sample loop):
// at C2Spd 16726 note C-4 sounds at 261 Hz, so note names match the pitch heard.
constexpr uint32_t kCycleRate = 16726;

Sample OneShot(const char* name, const char* file, std::vector<int32_t> signal, uint32_t c2spd, uint8_t volume) {
  FadeOutTail(signal, static_cast<uint32_t>(signal.size() / 16));
  Sample s;
  s.name = name;
  s.file_name = file;
  s.pcm = ToPcm8(signal);
  s.c2spd = c2spd;
  s.volume = volume;
  return s;
}

Sample Looped(const char* name, const char* file, const std::vector<int32_t>& signal, uint32_t loop_begin,
              uint32_t c2spd, uint8_t volume) {
  Sample s;
  s.name = name;
  s.file_name = file;
  s.pcm = ToPcm8(signal);
  s.looped = true;
  s.loop_begin = loop_begin;
  s.loop_end = static_cast<uint32_t>(signal.size());
  s.c2spd = c2spd;
  s.volume = volume;
  return s;
}

// A sine whose pitch falls from about 160 Hz to 45 Hz, slightly saturated.
Sample MakeKick() {
  constexpr uint32_t rate = 16726;
  std::vector<int32_t> out(SamplesIn(320, rate));
  Decay pitch(kUnityQ30, SamplesIn(32, rate));
  Decay level(kUnityQ30, SamplesIn(190, rate));
  uint32_t phase = 0;
  for (auto& v : out) {
    const uint64_t millihertz = 45000 + static_cast<uint64_t>((115000 * pitch.Value()) >> 30);
    phase += PhaseStep(millihertz, rate);
    v = SoftClip(ApplyGain(Sine(phase), level.Value() * 3 / 2));
    pitch.Step();
    level.Step();
  }
  return OneShot("thump kick", "THUMP.SMP", out, rate, 64);
}

// A short falling tone under a band of noise that decays a little slower.
Sample MakeSnare() {
  constexpr uint32_t rate = 22050;
  std::vector<int32_t> out(SamplesIn(260, rate));
  Decay pitch(kUnityQ30, SamplesIn(25, rate));
  Decay tone_level(kUnityQ30, SamplesIn(45, rate));
  Decay noise_level(kUnityQ30, SamplesIn(85, rate));
  Noise noise(0x5EED1234u);
  OnePole rumble(16000);  // removes the lows of the noise
  OnePole fizz(40000);    // tames the top
  uint32_t phase = 0;
  for (auto& v : out) {
    const uint64_t millihertz = 168000 + static_cast<uint64_t>((40000 * pitch.Value()) >> 30);
    phase += PhaseStep(millihertz, rate);
    const int32_t tone = ApplyGain(Sine(phase), tone_level.Value() * 6 / 10);
    const int32_t band = fizz.Low(rumble.High(noise.Next()));
    v = tone + ApplyGain(band, noise_level.Value());
    pitch.Step();
    tone_level.Step();
    noise_level.Step();
  }
  return OneShot("snap snare", "SNAP.SMP", out, rate, 54);
}

// Bright noise with a faint metallic ring; the open hat just rings longer.
std::vector<int32_t> MetalNoise(uint32_t rate, uint32_t length_ms, uint32_t decay_ms, uint32_t seed) {
  std::vector<int32_t> out(SamplesIn(length_ms, rate));
  Decay level(kUnityQ30, SamplesIn(decay_ms, rate));
  Noise noise(seed);
  OnePole first(30000);
  OnePole second(30000);
  const std::array<uint32_t, 3> steps = {PhaseStep(7130000, rate), PhaseStep(8470000, rate), PhaseStep(10910000, rate)};
  std::array<uint32_t, 3> phases{};
  for (auto& v : out) {
    int32_t ring = 0;
    for (size_t k = 0; k < steps.size(); ++k) {
      phases[k] += steps[k];
      ring += Sine(phases[k]) / 8;
    }
    v = ApplyGain(second.High(first.High(noise.Next())) + ring, level.Value());
    level.Step();
  }
  return out;
}

Sample MakeClosedHat() {
  constexpr uint32_t rate = 33075;
  return OneShot("tick hat", "TICK.SMP", MetalNoise(rate, 80, 16, 0x0BADF00Du), rate, 40);
}

Sample MakeOpenHat() {
  constexpr uint32_t rate = 33075;
  return OneShot("hiss hat", "HISS.SMP", MetalNoise(rate, 420, 110, 0x00C0FFEEu), rate, 34);
}

// A long washy noise swell for section starts.
Sample MakeCymbal() {
  constexpr uint32_t rate = 22050;
  std::vector<int32_t> out = MetalNoise(rate, 1500, 430, 0x7777AAAAu);
  const uint32_t attack = SamplesIn(6, rate);
  for (uint32_t i = 0; i < attack; ++i) out[i] = out[i] * static_cast<int32_t>(i) / static_cast<int32_t>(attack);
  return OneShot("shimmer wash", "WASH.SMP", out, rate, 40);
}

// Sum of harmonics 1..count at amplitude weight(h) / h, one cycle per `cycle`
// samples; the sum starts and ends every cycle at zero.
template <typename Weight>
int32_t HarmonicSum(uint64_t position, uint64_t cycles, uint64_t length, int count, Weight weight) {
  int64_t sum = 0;
  for (int h = 1; h <= count; ++h) {
    const int32_t s = Sine(CyclicPhase(position, cycles * static_cast<uint64_t>(h), length));
    sum += int64_t{s} * weight(h) / h;
  }
  return static_cast<int32_t>(sum >> 15);
}

// A sawtooth-like bass that starts bright and settles to a round tone. The
// timbre is fixed from cycle 20 on, so the loop over the last 8 cycles (and
// the 4 bytes before it) is one repeating waveform.
Sample MakeBass() {
  constexpr uint32_t cycle = 128;  // C2Spd 33452 puts C-4 at 261 Hz
  constexpr uint32_t settle = 20 * cycle;
  std::vector<int32_t> out(32 * cycle);
  for (uint32_t i = 0; i < out.size(); ++i) {
    // Cutoff harmonic (Q8) glides from 14 down to 5.
    const int64_t progress = std::min<uint32_t>(i, settle);
    const int64_t cutoff = (14 * 256) - (9 * 256) * progress / settle;
    const auto weight = [cutoff](int h) {
      const int64_t hh = int64_t{h} * h * 65536;
      const int64_t cc = cutoff * cutoff;
      return cc * 32768 / (cc + hh);
    };
    out[i] = HarmonicSum(i, 1, cycle, 24, weight);
  }
  return Looped("rubber bass", "RUBBER.SMP", out, 24 * cycle, 33452, 48);
}

// Three detuned saw voices (128, 129 and 127 cycles per 8192-sample loop):
// a slow chorus whose loop repeats exactly. A brief bright attack comes first.
Sample MakeLead() {
  constexpr uint32_t loop = 8192;
  constexpr uint32_t attack = 2048;
  constexpr uint32_t shine = 1536;
  std::vector<int32_t> out(attack + loop);
  const auto saw = [](int h) { return int64_t{32768} * 12 / (12 + h); };
  for (uint32_t i = 0; i < out.size(); ++i) {
    int64_t v = HarmonicSum(i, 128, loop, 12, saw);
    v += HarmonicSum(i, 129, loop, 12, saw) * 45 / 100;
    v += HarmonicSum(i, 127, loop, 12, saw) * 35 / 100;
    if (i < shine) {
      // A touch of the octave above that is gone well before the loop,
      // so the bytes just before the loop already repeat it.
      const int64_t fade = shine - i;
      v += int64_t{HarmonicSum(i, 256, loop, 6, saw)} * fade / shine / 3;
    }
    out[i] = static_cast<int32_t>(v);
  }
  for (uint32_t i = 0; i < 24; ++i) out[i] = out[i] * static_cast<int32_t>(i) / 24;
  return Looped("twin saw lead", "TWINSAW.SMP", out, attack, kCycleRate, 40);
}

// Soft, nearly triangular voices with an octave shimmer and a slow swell
// baked into the first 8192 samples; the loop is the second 8192.
Sample MakePad() {
  constexpr uint32_t loop = 8192;
  const uint32_t swell = SamplesIn(380, kCycleRate);
  std::vector<int32_t> out(2 * loop);
  const auto soft = [](int h) { return int64_t{32768} / h; };
  for (uint32_t i = 0; i < out.size(); ++i) {
    int64_t v = HarmonicSum(i, 128, loop, 6, soft);
    v += HarmonicSum(i, 129, loop, 6, soft) * 7 / 10;
    v += HarmonicSum(i, 127, loop, 6, soft) * 6 / 10;
    v += Sine(CyclicPhase(i, 257, loop)) / 5;
    if (i < swell) {
      // Quadratic rise: slow at first, like bowing into the note.
      v = v * i / swell * i / swell;
    }
    out[i] = static_cast<int32_t>(v);
  }
  return Looped("velvet pad", "VELVET.SMP", out, loop, kCycleRate, 36);
}

// A plucked tone: harmonics 1..8, the higher ones dying faster. Tuned so
// C-4 is 261 Hz at the classic C2Spd 8363 (32 samples per cycle).
Sample MakePluck() {
  constexpr uint32_t rate = 8363;
  constexpr uint32_t cycle = 32;
  std::vector<int32_t> out(SamplesIn(900, rate));
  std::vector<Decay> levels;
  for (int h = 1; h <= 8; ++h) {
    levels.emplace_back(kUnityQ30 / h, SamplesIn(520, rate) * 2 / static_cast<uint32_t>(h + 1));
  }
  for (uint32_t i = 0; i < out.size(); ++i) {
    int64_t v = 0;
    for (int h = 1; h <= 8; ++h) {
      Decay& level = levels[static_cast<size_t>(h - 1)];
      v += ApplyGain(Sine(CyclicPhase(i, static_cast<uint64_t>(h), cycle)), level.Value());
      level.Step();
    }
    out[i] = static_cast<int32_t>(v);
  }
  return OneShot("glass pluck", "GLASS.SMP", out, rate, 36);
}

// Looping band-passed noise: a wind bed and, slid upwards, a riser. The noise
// is filtered around the loop twice so the filter state wraps seamlessly.
Sample MakeWind() {
  constexpr uint32_t rate = 22050;
  constexpr uint32_t loop = 16384;
  constexpr uint32_t lead_in = 64;
  Noise noise(0x1234ABCDu);
  std::vector<int32_t> raw(loop);
  for (auto& v : raw) v = noise.Next();
  OnePole low_cut(6000);
  OnePole high_cut(14000);
  std::vector<int32_t> cycle(loop);
  for (int pass = 0; pass < 3; ++pass) {
    for (uint32_t i = 0; i < loop; ++i) cycle[i] = high_cut.Low(low_cut.High(raw[i]));
  }
  std::vector<int32_t> out(lead_in + loop);
  for (uint32_t i = 0; i < out.size(); ++i) out[i] = cycle[(i + loop - lead_in) % loop];
  return Looped("night wind", "WIND.SMP", out, lead_in, rate, 40);
}

}  // namespace

std::vector<Sample> MakeInstruments() {
  return {MakeKick(), MakeSnare(), MakeClosedHat(), MakeOpenHat(), MakeCymbal(),
          MakeBass(), MakeLead(),  MakePad(),       MakePluck(),   MakeWind()};
}

}  // namespace composer
