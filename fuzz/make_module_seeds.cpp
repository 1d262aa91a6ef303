// Writes the module fuzzer's hand-made seeds: one small file for each edge of
// the format the loader and the player meet. Usage: make_module_seeds DIR
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/s3m_builder.h"

namespace {

using test::At;
using test::Cmd;
using test::Note;
using test::S3mModule;

// The plain module that most seeds start from: one 200-byte sample and one pattern with the given
// rows. A seed then bends a field or two, so that the rest of the file stays ordinary. Cells count
// instruments from 1, so 1 means this sample.
S3mModule Base(const std::vector<std::vector<test::Cell>>& rows) {
  S3mModule m;
  m.instruments = {test::SampleOf(std::vector<uint8_t>(200, 0x90))};
  m.patterns = {test::PatternOf(test::PackRows(rows))};
  return m;
}

// Every command letter with a few kinds of info byte, one per row.
std::vector<std::vector<test::Cell>> EveryCommand() {
  std::vector<std::vector<test::Cell>> rows;
  const uint8_t infos[] = {0x00, 0x0F, 0xF0, 0xFF, 0x31};
  for (int command = 1; command <= 26 && rows.size() < 63; ++command) {
    if (command == Cmd('B') || command == Cmd('C')) continue;  // kept apart: they end the pattern
    for (uint8_t info : infos) {
      if (rows.size() >= 63) break;
      // Channel 0 gives the command together with a note, channel 1 gives it with no note of its
      // own.
      rows.push_back({At(0).Play(Note(4, 0), 1).RawCommand(static_cast<uint8_t>(command), info),
                      At(1).RawCommand(static_cast<uint8_t>(command), info)});
    }
  }
  return rows;
}

// Writes the bytes as they are, replacing a file of the same name. A file that cannot be opened is
// skipped and the other seeds are still written.
void Write(const std::filesystem::path& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen((dir / name).c_str(), "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}
void Write(const std::filesystem::path& dir, const std::string& name, const S3mModule& m) {
  Write(dir, name, test::BuildS3m(m).bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_module_seeds DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);

  Write(dir, "one_note.s3m", Base({{At(0).Play(Note(4, 0), 1).Vol(40)}}));

  S3mModule empty;
  // The end marker comes first, so there is no pattern to play.
  empty.orders = {255};
  Write(dir, "empty_song.s3m", empty);

  S3mModule orders = Base({{At(0).Play(Note(5, 3), 1)}});
  orders.orders = {254, 7, 0, 254, 99, 0, 255, 0};  // skip markers, numbers past the patterns, a second end
  Write(dir, "odd_orders.s3m", orders);

  S3mModule missing = Base({});
  // Order 0 leads to a pattern that is absent and order 1 to a real one, so playing has to get
  // past the gap to reach the note.
  missing.patterns = {test::NoPattern(), test::PatternOf(test::PackRows({{At(0).Play(Note(3, 0), 1)}}))};
  missing.orders = {0, 1, 255};
  Write(dir, "missing_pattern.s3m", missing);

  S3mModule long_pattern = Base({{At(0).Play(Note(4, 0), 1)}});
  // Only the stored length changes; the packed rows stay as short as before.
  long_pattern.patterns[0].stored_length = 0xFFFF;
  Write(dir, "pattern_length_past_end.s3m", long_pattern);

  S3mModule unended = Base({});
  // In each 0x21 the low five bits pick channel 1 and the 0x20 bit announces a note and an
  // instrument.
  unended.patterns = {test::PatternOf({0x21, Note(4, 0), 1, 0x21, Note(4, 2), 1})};  // rows without their end byte
  Write(dir, "rows_without_end.s3m", unended);

  S3mModule loops = Base({{At(0).Play(Note(4, 0), 1), At(1).Play(Note(4, 0), 2), At(2).Play(Note(6, 11), 3)}});
  test::S3mInstrument looped = test::SampleOf(std::vector<uint8_t>(300, 0x70), 0x01);
  looped.loop_begin = 100;
  looped.loop_end = 5000;  // past the sample
  // A copy, so it keeps the 300 bytes and the loop flag; only the bounds change, with the begin
  // now after the end.
  test::S3mInstrument backwards = looped;
  backwards.loop_begin = 250;
  backwards.loop_end = 20;
  test::S3mInstrument tiny = test::SampleOf({0x00}, 0x01);
  tiny.loop_end = 1;
  loops.instruments = {looped, backwards, tiny};
  Write(dir, "odd_loops.s3m", loops);

  S3mModule wide = Base({{At(0).Play(Note(4, 0), 1), At(1).Play(Note(4, 0), 2)}});
  wide.instruments = {test::SampleOf(std::vector<uint8_t>(400, 0x40), 0x04),
                      test::SampleOf(std::vector<uint8_t>(400, 0xC0), 0x02 | 0x01)};
  Write(dir, "sixteen_bit_and_stereo.s3m", wide);

  S3mModule huge = Base({{At(0).Play(Note(4, 0), 1)}});
  // The header claims 16,777,215 bytes while 200 are stored, and the zero rate puts a 0 into the
  // pitch arithmetic as well.
  huge.instruments[0].length = 0xFFFFFF;
  huge.instruments[0].c2spd = 0;
  Write(dir, "sample_past_end.s3m", huge);

  // The third cell names instrument 9, though the module has three.
  S3mModule kinds = Base({{At(0).Play(Note(4, 0), 1), At(1).Play(Note(4, 0), 2), At(2).Play(Note(4, 0), 9)}});
  kinds.instruments = {test::NotASample(2), test::NotASample(0), test::SampleOf({})};
  Write(dir, "not_samples.s3m", kinds);

  S3mModule panned = Base({{At(0).Play(Note(4, 0), 1), At(31).Play(Note(4, 0), 1)}});
  panned.pan_flag = 252;
  // The product passes 255 from channel 29 on and wraps: channel 31 gets 279 - 256 = 23.
  for (int c = 0; c < 32; ++c) panned.pan[c] = static_cast<uint8_t>(c * 9);
  Write(dir, "pan_table.s3m", panned);

  for (const auto& [name, speed, tempo] : {std::tuple{"speed0_tempo0.s3m", 0, 0}, std::tuple{"speed255_tempo255.s3m", 255, 255},
                                           std::tuple{"speed1_tempo32.s3m", 1, 32}}) {
    S3mModule m = Base({{At(0).Play(Note(4, 0), 1)}});
    m.speed = static_cast<uint8_t>(speed);
    m.tempo = static_cast<uint8_t>(tempo);
    Write(dir, name, m);
  }

  Write(dir, "every_command.s3m", Base(EveryCommand()));

  // Channel by channel: a note cut, a semitone and a volume out of range, the lowest note at
  // volume 0, no instrument, an instrument that does not exist, and a volume without a note.
  S3mModule notes = Base({{At(0).Play(254, 1), At(1).Play(Note(15, 15), 1).Vol(200), At(2).Play(Note(0, 0), 1).Vol(0),
                           At(3).Play(Note(4, 0), 0), At(4).Play(Note(4, 0), 99), At(5).Vol(64)}});
  Write(dir, "odd_notes.s3m", notes);

  // The jump on the first row leads back to the order it stands in.
  S3mModule jumps = Base({{At(0).Play(Note(4, 0), 1).Fx('B', 0)}, {At(0).Fx('C', 0x99)}});
  jumps.orders = {0, 0, 255};
  Write(dir, "jump_to_self.s3m", jumps);

  // The break parameter 0x63 is row 63, the last, when read as two decimal digits, but 99 when
  // read as a plain number.
  S3mModule breaks = Base({{At(0).Fx('C', 0x63), At(1).Fx('B', 200)}, {At(0).Fx('S', 0xB3)}, {At(0).Fx('S', 0xE9)}});
  Write(dir, "break_and_loop.s3m", breaks);

  S3mModule foreign = Base({{At(0).Play(Note(4, 0), 1)}});
  foreign.signature = "XXXX";
  foreign.type = 17;
  Write(dir, "wrong_signature.s3m", foreign);

  S3mModule signed_samples = Base({{At(0).Play(Note(4, 0), 1)}});
  signed_samples.sample_format = 1;
  Write(dir, "signed_samples.s3m", signed_samples);

  S3mModule many;
  for (int i = 0; i < 120; ++i) many.instruments.push_back(test::SampleOf(std::vector<uint8_t>(16, static_cast<uint8_t>(i))));
  for (int p = 0; p < 110; ++p) many.patterns.push_back(test::PatternOf(test::PackRows({{At(static_cast<uint8_t>(p % 32)).Play(Note(4, p % 12), static_cast<uint8_t>(p + 1))}}, 1)));
  many.orders.clear();
  // Orders run from 0 to 111 over 110 patterns, so 110 and 111 point past the last one.
  for (int o = 0; o < 250; ++o) many.orders.push_back(static_cast<uint8_t>(o % 112));
  Write(dir, "many_of_everything.s3m", many);

  S3mModule counted = Base({{At(0).Play(Note(4, 0), 1)}});
  counted.pattern_count = 300;  // more patterns claimed than the table holds
  Write(dir, "pattern_count_past_table.s3m", counted);

  std::vector<uint8_t> cut = test::BuildS3m(Base({{At(0).Play(Note(4, 0), 1)}})).bytes;
  // The header is 96 bytes long: 95 stops one byte short of it and 100 just after it. The lengths
  // must not exceed the built file, which the 200-byte sample ensures.
  for (size_t keep : {size_t{0}, size_t{1}, size_t{29}, size_t{95}, size_t{100}, cut.size() / 2, cut.size() - 1}) {
    Write(dir, "cut_at_" + std::to_string(keep) + ".s3m", std::vector<uint8_t>(cut.begin(), cut.begin() + static_cast<long>(keep)));
  }
  return 0;
}
