// Measurements on sampled signals for sound tests.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace test {

// Frequency from the rising zero crossings, each placed by linear
// interpolation between the two samples around it.
inline double MeasureFrequency(const std::vector<int>& s, double rate) {
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      const double t = static_cast<double>(i - 1) + static_cast<double>(-s[i - 1]) / (s[i] - s[i - 1]);
      if (first < 0) first = t;
      last = t;
      ++crossings;
    }
  }
  return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0;
}

// Every `stride`-th sample from `offset` on (one channel of interleaved data).
inline std::vector<int> Channel(const std::vector<int16_t>& interleaved, size_t offset, size_t stride = 2) {
  std::vector<int> c;
  for (size_t i = offset; i < interleaved.size(); i += stride) c.push_back(interleaved[i]);
  return c;
}

struct Wav {
  int rate = 0;
  int channels = 0;
  int bits = 0;
  std::vector<int16_t> samples;
};

// Reads a canonical 44-byte-header PCM WAV file; an empty result's rate is 0.
inline Wav ReadWav(const std::string& path) {
  Wav w;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return w;
  unsigned char h[44];
  if (std::fread(h, 1, 44, f) == 44 && std::string(reinterpret_cast<char*>(h), 4) == "RIFF") {
    auto u16 = [&](int o) { return h[o] | h[o + 1] << 8; };
    auto u32 = [&](int o) { return static_cast<uint32_t>(u16(o) | u16(o + 2) << 16); };
    w.channels = u16(22);
    w.rate = static_cast<int>(u32(24));
    w.bits = u16(34);
    w.samples.resize(u32(40) / 2);
    w.samples.resize(std::fread(w.samples.data(), 2, w.samples.size(), f));
  }
  std::fclose(f);
  return w;
}

}  // namespace test
