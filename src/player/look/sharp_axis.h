// One direction of the sharp enlargement: the source is first enlarged by
// the largest whole factor that fits (each pixel copied k times), and that
// enlargement is then brought to the output size by area: each output pixel
// takes every enlarged pixel it overlaps, weighted by the overlap. So every
// source pixel covers the same area of the output (out / source pixels),
// and an edge between two of them is at most one output pixel wide.
#pragma once
#include <cstdint>
#include <vector>

namespace player {

struct SharpAxis {
  // The taps of output pixel i are taps[first[i]] .. taps[first[i + 1] - 1].
  struct Tap {
    int source;
    uint16_t weight;  // out of kWeightOne; an output pixel's weights add up to it
  };
  static constexpr int kWeightOne = 256;
  int source_size = 0, out_size = 0, factor = 1;
  std::vector<int> first;
  std::vector<Tap> taps;
};

// `source` and `out` at least 1.
SharpAxis MakeSharpAxis(int source, int out);

}  // namespace player
