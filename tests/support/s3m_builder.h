// Builds small S3M module files for tests: a header, an order list,
// instruments with their sample data, and packed patterns.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace test {

// One channel entry of a packed row; a field left at -1 is not present.
// Built fluently: At(3).Play(0x40, 1).Vol(32).Fx('D', 0x0F).
struct Cell {
  // Only the low five bits reach the packed row, so channels run from 0 to 31.
  uint8_t channel = 0;
  int note = -1;  // with the instrument byte
  uint8_t instrument = 0;
  int volume = -1;
  int command = -1;  // 1 = A .. 26 = Z
  uint8_t info = 0;

  Cell& Play(int note_byte, uint8_t instrument_number) {
    note = note_byte;
    instrument = instrument_number;
    return *this;
  }
  Cell& Vol(int volume_byte) {
    volume = volume_byte;
    return *this;
  }
  // Takes a capital letter, unchecked: 'D' is stored as 4.
  Cell& Fx(char letter, uint8_t info_byte) {
    command = letter - 'A' + 1;
    info = info_byte;
    return *this;
  }
  // Stores the number as it is, so a test can write commands that no letter gives, such as 0 or
  // 27. Even 0 counts as present.
  Cell& RawCommand(uint8_t command_byte, uint8_t info_byte) {
    command = command_byte;
    info = info_byte;
    return *this;
  }
};
inline Cell At(uint8_t channel) {
  Cell c;
  c.channel = channel;
  return c;
}

constexpr int Cmd(char letter) { return letter - 'A' + 1; }
// The octave goes in the high four bits: Note(4, 2) is 0x42.
constexpr uint8_t Note(int octave, int semitone) { return static_cast<uint8_t>(octave << 4 | semitone); }

// Packs rows of cells; rows after the given ones are empty, up to `rows`.
inline std::vector<uint8_t> PackRows(const std::vector<std::vector<Cell>>& given, int rows = 64) {
  std::vector<uint8_t> out;
  for (int r = 0; r < rows; ++r) {
    if (r < static_cast<int>(given.size())) {
      for (const Cell& c : given[r]) {
        // The flag byte holds the channel and says which fields follow, in the fixed order note,
        // instrument, volume, command, info. At(3).Play(0x40, 1).Vol(32).Fx('D', 0x0F) packs to E3
        // 40 01 20 04 0F. A cell on channel 0 needs at least one field, since a flag of 0 reads as
        // the end of the row.
        uint8_t flag = c.channel & 0x1F;
        if (c.note >= 0) flag |= 0x20;
        if (c.volume >= 0) flag |= 0x40;
        if (c.command >= 0) flag |= 0x80;
        out.push_back(flag);
        if (c.note >= 0) {
          out.push_back(static_cast<uint8_t>(c.note));
          out.push_back(c.instrument);
        }
        if (c.volume >= 0) out.push_back(static_cast<uint8_t>(c.volume));
        if (c.command >= 0) {
          out.push_back(static_cast<uint8_t>(c.command));
          out.push_back(c.info);
        }
      }
    }
    // A zero ends each row, so an empty row is this one byte. Given rows past `rows` are left out.
    out.push_back(0);
  }
  return out;
}

struct S3mInstrument {
  uint8_t type = 1;
  std::vector<uint8_t> data;              // sample bytes exactly as stored in the file
  std::optional<uint32_t> length;         // default: data.size() (in samples, as stored)
  uint32_t loop_begin = 0, loop_end = 0;
  uint8_t volume = 64;
  uint8_t flags = 0;
  uint32_t c2spd = 8363;
  uint8_t note_on_byte = 0;               // the file's byte at offset 42
};

inline S3mInstrument SampleOf(std::vector<uint8_t> data, uint8_t flags = 0) {
  S3mInstrument i;
  i.data = std::move(data);
  i.flags = flags;
  return i;
}
inline S3mInstrument NotASample(uint8_t type) {
  S3mInstrument i;
  i.type = type;
  return i;
}

struct S3mPattern {
  std::vector<uint8_t> rows;              // packed rows, without the length word
  bool present = true;                    // false: parapointer 0
  std::optional<uint16_t> stored_length;  // default: rows.size() + 2
};

inline S3mPattern PatternOf(std::vector<uint8_t> rows) {
  S3mPattern p;
  p.rows = std::move(rows);
  return p;
}
inline S3mPattern NoPattern() {
  S3mPattern p;
  p.present = false;
  return p;
}

// Channels 0-7 on the left, 8-15 on the right, the rest unused.
inline std::array<uint8_t, 32> DefaultChannelSettings() {
  std::array<uint8_t, 32> settings{};
  for (int c = 0; c < 32; ++c) settings[c] = static_cast<uint8_t>(c < 16 ? c : 255);
  return settings;
}

struct S3mModule {
  std::string name = "tiny song";
  std::optional<std::array<uint8_t, 28>> raw_name;  // all 28 bytes, no zero needed
  uint8_t type = 16;
  std::string signature = "SCRM";
  uint8_t speed = 6, tempo = 125;
  uint8_t master_volume = 0x80 | 48;  // stereo
  uint8_t pan_flag = 0;
  std::array<uint8_t, 32> pan{};
  std::array<uint8_t, 32> channel_settings = DefaultChannelSettings();
  uint16_t sample_format = 2;
  std::vector<uint8_t> orders = {0, 255};
  std::vector<S3mInstrument> instruments;
  std::vector<S3mPattern> patterns;
  std::optional<uint16_t> pattern_count;  // header PatNum, default patterns.size()
};

// The file, and where its parts went.
struct S3mFile {
  std::vector<uint8_t> bytes;
  // Byte offsets into `bytes`, indexed like the module's own lists. A pattern that is not present
  // has offset 0.
  std::vector<uint32_t> instrument_offsets, sample_offsets, pattern_offsets;
  uint32_t pattern_table = 0;
};

// Low byte first, over bytes that must already exist: neither this nor PutDword grows the vector.
inline void PutWord(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void PutDword(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Places the header, orders and pointer tables first, then instrument records, patterns and sample
// data. Each table entry is filled in once the position of its part is known.
inline S3mFile BuildS3m(const S3mModule& m) {
  S3mFile f;
  std::vector<uint8_t>& b = f.bytes;
  // 64 bytes of fixed fields and the 32 channel settings; what is not set below stays 0.
  b.assign(96, 0);
  if (m.raw_name) {
    std::memcpy(b.data(), m.raw_name->data(), 28);
  } else {
    // At most 27 characters, so that the last of the 28 name bytes stays zero and ends the name.
    std::memcpy(b.data(), m.name.data(), std::min<size_t>(m.name.size(), 27));
  }
  b[28] = 0x1A;
  b[29] = m.type;
  const auto patnum = m.pattern_count.value_or(static_cast<uint16_t>(m.patterns.size()));
  PutWord(b, 32, static_cast<uint16_t>(m.orders.size()));
  PutWord(b, 34, static_cast<uint16_t>(m.instruments.size()));
  PutWord(b, 36, patnum);
  PutWord(b, 40, 0x1320);
  PutWord(b, 42, m.sample_format);
  std::memcpy(b.data() + 44, m.signature.data(), std::min<size_t>(m.signature.size(), 4));
  b[48] = 64;
  b[49] = m.speed;
  b[50] = m.tempo;
  b[51] = m.master_volume;
  b[53] = m.pan_flag;
  std::copy(m.channel_settings.begin(), m.channel_settings.end(), b.begin() + 64);
  b.insert(b.end(), m.orders.begin(), m.orders.end());
  // Kept as an offset, since growing the vector can move its bytes and leave a pointer dangling.
  const size_t ins_table = b.size();
  b.resize(b.size() + 2 * m.instruments.size());
  f.pattern_table = static_cast<uint32_t>(b.size());
  // Sized by the count in the header: with a count of 5 and two patterns, the last three entries
  // stay 0.
  b.resize(b.size() + 2 * size_t{patnum});
  // The pan bytes are in the file only with this flag value; with another one `pan` has no effect.
  if (m.pan_flag == 252) b.insert(b.end(), m.pan.begin(), m.pan.end());
  // Pads with zeros to a multiple of 16, because the tables store offsets divided by 16: 97
  // becomes 112, 96 stays.
  auto align = [&b] { b.resize((b.size() + 15) / 16 * 16); };

  for (size_t i = 0; i < m.instruments.size(); ++i) {
    align();
    f.instrument_offsets.push_back(static_cast<uint32_t>(b.size()));
    // The entry has 16 bits, so an instrument record or pattern must start below 1 MiB.
    PutWord(b, ins_table + 2 * i, static_cast<uint16_t>(b.size() / 16));
    // Only reserves the record; the last loop fills it in, when the place of the sample data is
    // known.
    b.resize(b.size() + 80);
  }
  for (size_t i = 0; i < m.patterns.size(); ++i) {
    const S3mPattern& p = m.patterns[i];
    if (!p.present) {
      // Keeps the offsets in step with the pattern numbers; the table entry is already 0 from the
      // resize.
      f.pattern_offsets.push_back(0);
      continue;
    }
    align();
    f.pattern_offsets.push_back(static_cast<uint32_t>(b.size()));
    PutWord(b, f.pattern_table + 2 * i, static_cast<uint16_t>(b.size() / 16));
    const size_t at = b.size();
    b.resize(b.size() + 2);
    // The default length counts its own two bytes: 64 empty rows take 64 bytes and store 66.
    PutWord(b, at, p.stored_length.value_or(static_cast<uint16_t>(p.rows.size() + 2)));
    b.insert(b.end(), p.rows.begin(), p.rows.end());
  }
  for (size_t i = 0; i < m.instruments.size(); ++i) {
    const S3mInstrument& ins = m.instruments[i];
    align();
    const uint32_t data = static_cast<uint32_t>(b.size());
    // An instrument without data gets an offset too, which the next instrument's data may share.
    f.sample_offsets.push_back(data);
    b.insert(b.end(), ins.data.begin(), ins.data.end());
    const size_t r = f.instrument_offsets[i];
    b[r] = ins.type;
    std::memcpy(b.data() + r + 1, "SAMPLE.RAW", 10);
    // The sample pointer has 24 bits, high byte first and then the low word: data at 0x123450 is
    // unit 0x12345, stored as 0x01 here and 0x2345 in the word.
    b[r + 13] = static_cast<uint8_t>((data / 16) >> 16);
    PutWord(b, r + 14, static_cast<uint16_t>(data / 16));
    // The default counts bytes, so data with two bytes to a sample needs `length` set: 200 such
    // bytes are 100 samples.
    PutDword(b, r + 16, ins.length.value_or(static_cast<uint32_t>(ins.data.size())));
    PutDword(b, r + 20, ins.loop_begin);
    PutDword(b, r + 24, ins.loop_end);
    b[r + 28] = ins.volume;
    b[r + 31] = ins.flags;
    PutDword(b, r + 32, ins.c2spd);
    b[r + 42] = ins.note_on_byte;
    std::memcpy(b.data() + r + 76, "SCRS", 4);
  }
  return f;
}

}  // namespace test
