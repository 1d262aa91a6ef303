// The VGA's colour DAC: 256 entries of three 6-bit levels.
//
// Models: the write index (0x3C8) and read index (0x3C7) sharing one
// component counter, three data bytes per entry at 0x3C9 with the index
// moving on after blue, the entry stored whole when its blue arrives, the
// state read at 0x3C7 (3 after a read index, 0 after a write index), the
// pixel mask at 0x3C6, and the 8-bit colour each entry shows as.
// Leaves out: 8-bit DAC modes of later cards, snow on access during display.
//
// A 6-bit level v shows as the 8-bit value (v << 2) | (v >> 4): 0 stays 0 and
// 63 becomes 255, spreading the levels evenly over the 8-bit range.
#pragma once
#include <array>
#include <cstdint>

namespace machine {

constexpr uint32_t DacLevelTo8Bit(uint8_t level) {
  const uint32_t v = level & 0x3F;
  return (v << 2) | (v >> 4);
}
// 0x00RRGGBB of a 6-bit triple.
constexpr uint32_t DacRgb(uint8_t r, uint8_t g, uint8_t b) {
  return DacLevelTo8Bit(r) << 16 | DacLevelTo8Bit(g) << 8 | DacLevelTo8Bit(b);
}

class VgaDac {
 public:
  struct Entry {
    uint8_t r = 0, g = 0, b = 0;
  };

  void SetWriteIndex(uint8_t index);
  void SetReadIndex(uint8_t index);
  uint8_t write_index() const { return write_index_; }
  uint8_t State() const { return reading_ ? 0x03 : 0x00; }
  // Returns the entry completed by this byte, or -1.
  int WriteData(uint8_t value);
  uint8_t ReadData();
  uint8_t mask() const { return mask_; }
  void SetMask(uint8_t mask) { mask_ = mask; }

  const Entry& entry(int i) const { return entries_[i & 0xFF]; }
  void SetEntry(int i, Entry e);
  // The colour entry i shows as, 0x00RRGGBB.
  uint32_t rgb(int i) const { return rgb_[i & 0xFF]; }

 private:
  std::array<Entry, 256> entries_{};
  std::array<uint32_t, 256> rgb_{};
  uint8_t write_index_ = 0;
  uint8_t read_index_ = 0;
  uint8_t pending_[3] = {};
  int component_ = 0;
  bool reading_ = false;
  uint8_t mask_ = 0xFF;
};

}  // namespace machine
