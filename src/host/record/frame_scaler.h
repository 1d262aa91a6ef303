// Scaling of the display into a recording's picture, in the form the video
// encoder takes (8-bit Y'CbCr 4:2:0, BT.709, video range). The display
// fills the largest 4:3 area of the output, centred, with black bars where
// the output is wider or taller. In the pixel look every output pixel takes
// the colour of the source pixel it falls on (nearest neighbour); the sharp
// and crt looks are painted by the window's own painter
// (player/look/look_painter.h) and then converted, chroma from the mean of
// each 2x2 block.
//
// Converting here, on the few source pixels, and sending the encoder its own
// form keeps the pipe to ffmpeg at 1.5 bytes a pixel and spares ffmpeg a
// full-size colour conversion, which would otherwise bound the speed of a
// recording.
#pragma once
#include <cstdint>
#include <vector>

#include "player/look/look_painter.h"

namespace host {

struct PictureArea {
  int x = 0, y = 0, width = 0, height = 0;
};

// The largest area of the shape aspect_width:aspect_height with even sides
// and an even corner that fits in `width` x `height`, centred.
PictureArea FitAspect(int width, int height, int aspect_width, int aspect_height);
inline PictureArea FitFourByThree(int width, int height) { return FitAspect(width, height, 4, 3); }

struct VideoColour {
  uint8_t y, cb, cr;
};
// 0x00RRGGBB in BT.709 video range (Y' 16..235, Cb and Cr 16..240).
VideoColour ToVideoColour(uint32_t rgb);

class FrameScaler {
 public:
  // Output sides must be even. The picture fills the largest area of the
  // shape aspect_width:aspect_height (the show's 4:3 unless told).
  FrameScaler(int out_width, int out_height, player::Look look = player::Look::kPixel, int aspect_width = 4,
              int aspect_height = 3);

  // Scales `source` (0x00RRGGBB pixels, `pitch` pixels a row). Only the
  // source rows that differ from the last picture's are converted and
  // scaled again; returns false when none did (the output is unchanged).
  bool Scale(const uint32_t* source, int width, int height, int pitch);
  // The picture as three planes one after another: Y' (out_width x
  // out_height), then Cb and Cr (half as wide and high each).
  const std::vector<uint8_t>& output() const { return out_; }
  int out_width() const { return out_width_; }
  int out_height() const { return out_height_; }

 private:
  void MapSource(int width, int height);
  bool ScaleLook(const uint32_t* source, int width, int height, int pitch);

  int out_width_, out_height_;
  PictureArea area_;
  std::vector<uint8_t> out_;
  int mapped_width_ = 0, mapped_height_ = 0;
  // Source column and row of each output column and row of the area, and of
  // each chroma column and row (one per two output pixels).
  std::vector<int> luma_column_, luma_row_, chroma_column_, chroma_row_;
  std::vector<VideoColour> converted_;  // the source, converted
  std::vector<uint32_t> previous_;      // the last source picture, to find the rows that changed
  std::vector<uint8_t> row_changed_;    // per source row, in this picture
  bool have_previous_ = false;
  player::Look look_;
  player::LookPainter painter_;  // sharp and crt
};

}  // namespace host
