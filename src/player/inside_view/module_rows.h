// The view's own reader of a module file's rows, for display only: the
// order list, the initial speed and tempo, the instruments' C-4 rates and
// the 64 rows of every pattern, unpacked. It reads the bytes it is given
// with every offset checked, and takes whatever a broken file leaves
// readable (a pattern it cannot read shows as empty rows).
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace player {

struct ModuleCell {
  static constexpr uint8_t kNoNote = 255;
  static constexpr uint8_t kNoteOff = 254;
  static constexpr uint8_t kNoVolume = 255;
  uint8_t note = kNoNote;  // octave in the high nibble, semitone in the low one
  uint8_t instrument = 0;  // 0: none
  uint8_t volume = kNoVolume;
  uint8_t command = 0;  // 1 = A .. 26 = Z, 0: none
  uint8_t info = 0;
  bool operator==(const ModuleCell&) const = default;
};

class ModuleRows {
 public:
  static constexpr int kChannels = 32;
  static constexpr int kRows = 64;
  using Row = std::array<ModuleCell, kChannels>;

  // False when the bytes are not a module this reader knows.
  bool Read(std::span<const uint8_t> file);
  bool loaded() const { return loaded_; }

  const std::vector<uint8_t>& orders() const { return orders_; }
  uint8_t initial_speed() const { return speed_; }
  uint8_t initial_tempo() const { return tempo_; }
  // The channels in use (their settings byte below 16), in order.
  const std::vector<int>& channels() const { return channels_; }
  // The C-4 rate of instrument i (1-based); 8363 when it is not known.
  uint32_t c4_rate(int instrument) const;
  // Row r of pattern p; an empty row for a pattern or row the file lacks.
  const Row& row(int pattern, int r) const;

 private:
  bool loaded_ = false;
  std::vector<uint8_t> orders_;
  uint8_t speed_ = 6, tempo_ = 125;
  std::vector<int> channels_;
  std::vector<uint32_t> c4_rates_;
  std::vector<std::array<Row, kRows>> patterns_;
};

}  // namespace player
