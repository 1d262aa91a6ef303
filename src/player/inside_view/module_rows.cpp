/*
 * Turns a module file's bytes into plain tables. Read starts from an empty object, takes the
 * counts from the header, then walks the order list, the two offset tables behind it and the
 * patterns they point at, which UnpackPattern writes into fixed grids of rows and channels. Reads
 * beyond the end give 0, so a table cut short yields zero entries instead of failing. The
 * accessors answer an unknown instrument, pattern or row with a default.
 */
#include "player/inside_view/module_rows.h"

#include <algorithm>
#include <cstring>

namespace player {
namespace {

constexpr size_t kHeaderSize = 96;
constexpr uint32_t kDefaultC4Rate = 8363;

// Little-endian reads that give 0 past the end of the file.
uint32_t Byte(std::span<const uint8_t> f, size_t at) { return at < f.size() ? f[at] : 0; }
uint32_t Word(std::span<const uint8_t> f, size_t at) { return Byte(f, at) | Byte(f, at + 1) << 8; }
uint32_t Dword(std::span<const uint8_t> f, size_t at) { return Word(f, at) | Word(f, at + 2) << 16; }

// Unpacks the 64 rows packed from `at` on, stopping at the file's end.
void UnpackPattern(std::span<const uint8_t> f, size_t at, std::array<ModuleRows::Row, ModuleRows::kRows>& rows) {
  const size_t length = Word(f, at);
  size_t p = at + 2;
  const size_t end = std::min(f.size(), at + 2 + length);
  for (int r = 0; r < ModuleRows::kRows && p < end;) {
    const uint8_t flag = f[p++];
    if (flag == 0) {
      ++r;
      continue;
    }
    // An entry the file cuts short is not read.
    const size_t size = (flag & 0x20 ? 2 : 0) + (flag & 0x40 ? 1 : 0) + (flag & 0x80 ? 2 : 0);
    if (p + size > end) break;
    // The low five bits are the channel, 0 to 31, and the high three say what follows: 0xE3 is
    // channel 3 with all five bytes. A second entry for a channel in the same row overwrites just
    // the fields it carries.
    ModuleCell& c = rows[r][flag & 31];
    if (flag & 0x20) {
      c.note = f[p];
      c.instrument = f[p + 1];
      p += 2;
    }
    if (flag & 0x40) c.volume = f[p++];
    if (flag & 0x80) {
      c.command = f[p];
      c.info = f[p + 1];
      p += 2;
    }
  }
}

}  // namespace

bool ModuleRows::Read(std::span<const uint8_t> f) {
  *this = ModuleRows{};
  // The size is tested first, as the compare reads bytes 44 to 47. On failure the object stays
  // empty, even if an earlier Read had filled it.
  if (f.size() < kHeaderSize || std::memcmp(f.data() + 44, "SCRM", 4) != 0) return false;
  const size_t order_count = Word(f, 32), instrument_count = Word(f, 34), pattern_count = Word(f, 36);
  speed_ = static_cast<uint8_t>(Byte(f, 49));
  tempo_ = static_cast<uint8_t>(Byte(f, 50));
  for (int c = 0; c < kChannels; ++c) {
    if (Byte(f, 64 + c) < 16) channels_.push_back(c);
  }
  for (size_t i = 0; i < order_count; ++i) orders_.push_back(static_cast<uint8_t>(Byte(f, kHeaderSize + i)));
  const size_t instrument_table = kHeaderSize + order_count;
  const size_t pattern_table = instrument_table + 2 * instrument_count;
  for (size_t i = 0; i < instrument_count; ++i) {
    // Offsets are stored in units of 16 bytes: 0x0012 means byte 0x120. A stored 0 points at
    // nothing, so no rate is read there.
    const size_t at = size_t{Word(f, instrument_table + 2 * i)} * 16;
    const uint32_t rate = at == 0 ? 0 : Dword(f, at + 32);
    c4_rates_.push_back(rate == 0 ? kDefaultC4Rate : rate);
  }
  patterns_.resize(pattern_count);
  for (size_t i = 0; i < pattern_count; ++i) {
    const size_t at = size_t{Word(f, pattern_table + 2 * i)} * 16;
    if (at != 0 && at < f.size()) UnpackPattern(f, at, patterns_[i]);
  }
  loaded_ = true;
  return true;
}

uint32_t ModuleRows::c4_rate(int instrument) const {
  if (instrument < 1 || static_cast<size_t>(instrument) > c4_rates_.size()) return kDefaultC4Rate;
  return c4_rates_[static_cast<size_t>(instrument) - 1];
}

const ModuleRows::Row& ModuleRows::row(int pattern, int r) const {
  // Static, so that the returned reference outlives the call.
  static const Row kEmpty{};
  if (pattern < 0 || static_cast<size_t>(pattern) >= patterns_.size() || r < 0 || r >= kRows) return kEmpty;
  return patterns_[static_cast<size_t>(pattern)][static_cast<size_t>(r)];
}

}  // namespace player
