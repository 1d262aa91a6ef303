// Sharp scaling of the display into a recording's picture: every output
// pixel takes the colour of the source pixel it falls on (nearest
// neighbour), and the display fills the largest 4:3 area of the output,
// centred, with black bars where the output is wider or taller.
#pragma once
#include <cstdint>
#include <vector>

namespace host {

struct PictureArea {
  int x = 0, y = 0, width = 0, height = 0;
};

// The largest 4:3 area with even sides that fits in `width` x `height`.
PictureArea FitFourByThree(int width, int height);

class FrameScaler {
 public:
  FrameScaler(int out_width, int out_height);

  // Scales `source` (0x00RRGGBB pixels, `pitch` pixels a row) into the
  // output, which holds out_width x out_height pixels.
  void Scale(const uint32_t* source, int width, int height, int pitch);
  const std::vector<uint32_t>& output() const { return out_; }
  int out_width() const { return out_width_; }
  int out_height() const { return out_height_; }

 private:
  void MapSource(int width, int height);

  int out_width_, out_height_;
  PictureArea area_;
  std::vector<uint32_t> out_;
  int mapped_width_ = 0, mapped_height_ = 0;
  std::vector<int> source_column_;  // per output column of the area
  std::vector<int> source_row_;     // per output row of the area
};

}  // namespace host
