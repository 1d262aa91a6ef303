/*
 * Lays out a module as S3M bytes: header, orders, pointer tables, pan table, instrument headers,
 * patterns, then sample data. Pointers precede the data they refer to, so WriteS3m reserves zeroed
 * space first and patches each pointer once the target's offset is known. Instrument headers and
 * patterns come before the bulky samples because their pointers hold only 16 bits.
 */
#include "composer/s3m_writer.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace composer {
namespace {

constexpr size_t kHeaderBytes = 96;
constexpr size_t kInstrumentBytes = 80;
constexpr uint8_t kOrderEnd = 255;
constexpr uint8_t kChannelUnused = 255;
constexpr uint8_t kDefaultPanFlag = 252;

class Bytes {
 public:
  size_t size() const { return data_.size(); }
  // Rounds up to a multiple of 16 with zero padding: 97 becomes 112, and 96 stays 96.
  void Align16() { data_.resize((data_.size() + 15) & ~size_t{15}, 0); }
  void Grow(size_t count) { data_.resize(data_.size() + count, 0); }
  void Append(const std::vector<uint8_t>& more) { data_.insert(data_.end(), more.begin(), more.end()); }
  // Writes never extend the buffer: space must be grown first, or at() throws.
  void U8(size_t at, uint32_t v) { data_.at(at) = static_cast<uint8_t>(v); }
  void U16(size_t at, uint32_t v) {
    U8(at, v & 0xFF);
    U8(at + 1, v >> 8);
  }
  void U32(size_t at, uint32_t v) {
    U16(at, v & 0xFFFF);
    U16(at + 2, v >> 16);
  }
  // The strict length limit leaves at least one zero byte from Grow as terminator. The copy itself
  // has no bounds check, so the field must already exist.
  void Text(size_t at, const std::string& s, size_t field) {
    if (s.size() >= field) {
      throw std::invalid_argument("text too long for its field: " + s);
    }
    std::copy(s.begin(), s.end(), data_.begin() + static_cast<std::ptrdiff_t>(at));
  }
  std::vector<uint8_t> take() { return std::move(data_); }

 private:
  std::vector<uint8_t> data_;
};

// Offsets are stored in units of 16 bytes, so a target must be aligned and lie no further than
// 0xFFFF * 16.
uint32_t Paragraph(size_t offset) {
  if (offset % 16 != 0 || offset / 16 > 0xFFFF) {
    throw std::logic_error("parapointer out of range");
  }
  return static_cast<uint32_t>(offset / 16);
}

void WriteInstrument(Bytes& out, size_t at, const Sample& s) {
  if (s.pcm.size() > kMaxSampleBytes) {
    throw std::invalid_argument("sample too long: " + s.name);
  }
  out.U8(at + 0, 1);  // digital sample
  // A full 8.3 name takes twelve bytes. The thirteenth, at + 13, is the top byte of the data
  // pointer, which WriteS3m fills in later.
  out.Text(at + 1, s.file_name, 13);
  out.U32(at + 16, static_cast<uint32_t>(s.pcm.size()));
  out.U32(at + 20, s.looped ? s.loop_begin : 0);
  out.U32(at + 24, s.looped ? s.loop_end : 0);
  out.U8(at + 28, s.volume);
  out.U8(at + 31, s.looped ? 1 : 0);
  out.U32(at + 32, s.c2spd);
  out.Text(at + 48, s.name, 28);
  out.Text(at + 76, "SCR", 4);
  out.U8(at + 79, 'S');
}

}  // namespace

std::vector<uint8_t> PackPattern(const Pattern& pattern) {
  // Reserves the length word, which counts itself; an empty pattern packs to 66 bytes, two plus
  // one end marker for each of 64 rows.
  std::vector<uint8_t> out{0, 0};
  for (const auto& row : pattern) {
    for (int ch = 0; ch < kChannels; ++ch) {
      const Cell& c = row[ch];
      uint8_t flag = 0;
      if (c.note != kNoNote || c.instrument != 0) flag |= 0x20;
      if (c.volume >= 0) flag |= 0x40;
      if (c.command != 0) flag |= 0x80;
      // Empty cells must be skipped: on channel 0 their byte would be 0, which ends the row. C-4
      // with instrument 1 and volume 64 on channel 2 packs as 0x62, 0x40, 0x01, 0x40.
      if (flag == 0) continue;
      out.push_back(static_cast<uint8_t>(flag | ch));
      if (flag & 0x20) {
        out.push_back(c.note);
        out.push_back(c.instrument);
      }
      if (flag & 0x40) out.push_back(static_cast<uint8_t>(std::min<int>(c.volume, 64)));
      if (flag & 0x80) {
        out.push_back(c.command);
        out.push_back(c.info);
      }
    }
    out.push_back(0);
  }
  out[0] = static_cast<uint8_t>(out.size() & 0xFF);
  out[1] = static_cast<uint8_t>(out.size() >> 8);
  return out;
}

std::vector<uint8_t> WriteS3m(const Module& m) {
  if (m.patterns.size() > 100) {
    throw std::invalid_argument("too many patterns");
  }
  std::vector<uint8_t> orders = m.orders;
  orders.push_back(kOrderEnd);
  if (orders.size() % 2 != 0) orders.push_back(kOrderEnd);  // other players want an even count

  const size_t ins_count = m.samples.size();
  const size_t pat_count = m.patterns.size();
  Bytes out;
  out.Grow(kHeaderBytes);
  out.Text(0, m.title, 28);
  out.U8(28, 0x1A);
  out.U8(29, 16);  // S3M module
  // The stored count includes the end markers, so four orders are written as six.
  out.U16(32, static_cast<uint32_t>(orders.size()));
  out.U16(34, static_cast<uint32_t>(ins_count));
  out.U16(36, static_cast<uint32_t>(pat_count));
  out.U16(38, 0);
  out.U16(40, 0x1320);
  out.U16(42, 2);  // unsigned samples
  out.Text(44, "SCR", 4);
  out.U8(47, 'M');
  out.U8(48, m.global_volume);
  out.U8(49, m.initial_speed);
  out.U8(50, m.initial_tempo);
  out.U8(51, m.master_volume | 0x80u);  // stereo
  out.U8(52, 16);
  out.U8(53, kDefaultPanFlag);
  for (int ch = 0; ch < 32; ++ch) {
    out.U8(64 + static_cast<size_t>(ch), ch < kChannels ? m.channels[ch].setting : kChannelUnused);
  }

  const size_t order_at = out.size();
  out.Grow(orders.size());
  for (size_t i = 0; i < orders.size(); ++i) out.U8(order_at + i, orders[i]);
  const size_t ins_pointers = out.size();
  out.Grow(ins_count * 2);
  const size_t pat_pointers = out.size();
  out.Grow(pat_count * 2);
  const size_t pan_table = out.size();
  out.Grow(32);
  for (int ch = 0; ch < 32; ++ch) {
    // Bit 0x20 marks the pan value as set; channels beyond the song's own get 7, near the centre.
    out.U8(pan_table + static_cast<size_t>(ch), ch < kChannels ? 0x20u | m.channels[ch].pan : 0x20u | 7u);
  }

  std::vector<size_t> instrument_at;
  for (size_t i = 0; i < ins_count; ++i) {
    out.Align16();
    instrument_at.push_back(out.size());
    out.U16(ins_pointers + 2 * i, Paragraph(out.size()));
    // Only the space is claimed here; the contents follow once the patterns are placed.
    out.Grow(kInstrumentBytes);
  }
  for (size_t i = 0; i < pat_count; ++i) {
    out.Align16();
    out.U16(pat_pointers + 2 * i, Paragraph(out.size()));
    out.Append(PackPattern(m.patterns[i]));
  }
  for (size_t i = 0; i < ins_count; ++i) {
    const Sample& s = m.samples[i];
    WriteInstrument(out, instrument_at[i], s);
    out.Align16();
    // Sample pointers have 24 bits, split into a high byte and a low word: offset 0x123450 is
    // paragraph 0x12345, stored as 1 and 0x2345.
    const size_t data_para = out.size() / 16;
    out.U8(instrument_at[i] + 13, static_cast<uint32_t>(data_para >> 16));
    out.U16(instrument_at[i] + 14, static_cast<uint32_t>(data_para & 0xFFFF));
    std::vector<uint8_t> unsigned_pcm;
    unsigned_pcm.reserve(s.pcm.size());
    // Shifts signed samples to the unsigned form declared in the header: -127 becomes 1, silence
    // 128, and 127 becomes 255.
    for (int8_t v : s.pcm) unsigned_pcm.push_back(static_cast<uint8_t>(v + 128));
    out.Append(unsigned_pcm);
  }
  out.Align16();
  return out.take();
}

}  // namespace composer
