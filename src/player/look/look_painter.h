// Paints a picture of the emulated display in the sharp or the crt look at
// the size it is shown (the 4:3 area of a window, a screenshot or a
// video), in 0x00RRGGBB. One painter serves the window where it draws in
// software, its F12 picture and the recorder, so the three agree.
//
// Both looks first enlarge each source row to the output width (the sharp
// enlargement across); sharp then does the same down the picture, crt draws
// the scan lines from those rows. The maps are made once per size; only
// the output rows that a changed source row reaches are painted again.
#pragma once
#include <cstdint>
#include <vector>

#include "player/look/crt_beam.h"
#include "player/look/look.h"
#include "player/look/sharp_axis.h"

namespace player {

class LookPainter {
 public:
  // Paints `source` (`source_width` x `source_height`, `pitch` pixels a
  // row) in `look` (sharp or crt) at `width` x `height`. False when the
  // picture, the look and the size are those of the last call: picture()
  // then holds it already.
  bool Paint(const uint32_t* source, int source_width, int source_height, int pitch, Look look, int width,
             int height);
  // width x height pixels, row by row.
  const std::vector<uint32_t>& picture() const { return picture_; }
  // Per output row: painted again by the last Paint that returned true.
  const std::vector<uint8_t>& rows_painted() const { return rows_painted_; }

 private:
  void Map(int source_width, int source_height, Look look, int width, int height);
  // The rows marked in `rows_to_do` of `source` spread to the output width.
  void SpreadRows(const uint32_t* source, int pitch, const std::vector<uint8_t>& rows_to_do,
                  std::vector<uint32_t>& rows) const;
  void PaintSharp();
  void PaintCrt();

  Look look_ = Look::kPixel;
  int source_width_ = 0, source_height_ = 0, width_ = 0, height_ = 0;
  std::vector<uint32_t> last_source_;
  std::vector<uint8_t> changed_;       // per source row: differs from the last picture
  std::vector<uint8_t> glow_changed_;  // per source row: its glow does
  bool painted_ = false;
  SharpAxis across_, down_;
  std::vector<CrtRow> crt_rows_;
  std::vector<uint16_t> mask_;
  int scan_lines_ = 0;
  std::vector<uint32_t> rows_;       // each source row spread to the output width
  CrtGlow glow_;                     // the glow at the source's size
  std::vector<uint32_t> glow_rows_;  // and spread to the output width
  std::vector<uint32_t> sum_rb_, sum_g_;
  std::vector<uint32_t> picture_;
  std::vector<uint8_t> rows_painted_;
};

}  // namespace player
