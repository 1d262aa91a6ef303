// The module loader: console text, the in-memory module, the card layout,
// rejected and cut-short files, and the sample conversions.
#include <gtest/gtest.h>

#include <algorithm>

#include "music/module.h"
#include "music_fixture.h"

namespace test {
namespace {

// Bytes wrap at 256: with the defaults, index 36 gives 255 and index 37 gives 6. The odd step runs
// through 256 different values before repeating, so data that lands a few bytes off does not
// match.
std::vector<uint8_t> Ramp(size_t n, int step = 7, int start = 3) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(start + step * static_cast<int>(i));
  return v;
}

std::vector<uint8_t> EmptyRows() { return PackRows({}); }

using LoaderTest = MusicTest;

TEST_F(LoaderTest, ConsoleTextOfASmallModule) {
  S3mModule m;
  m.orders = {0, 1, 255};
  m.instruments = {SampleOf(Ramp(100)), NotASample(2)};
  const auto rows = PackRows({{At(0).Play(0x40, 1)}});
  m.patterns = {PatternOf(rows), NoPattern()};
  WriteModule(m);
  const auto end = Load();
  EXPECT_EQ(end.exit_code, 0);
  // The transfer buffer is already taken when the first console line is written, so the count
  // printed there leaves it out.
  const uint32_t before = HeapSize() - kTransferBufferSize;
  // Each block is rounded by itself, as the heap hands them out separately: header, order list,
  // pan table, two 80-byte instrument records and one pattern with its length word. The pattern
  // without data takes no heap.
  const uint32_t after = before - Rounded(96) - Rounded(3) - Rounded(32) - Rounded(2 * 80) -
                         Rounded(static_cast<uint32_t>(rows.size() + 2));
  // The headings get one dot for each instrument and pattern, including the instrument that is no
  // sample and the pattern with pointer zero. The order count includes the closing 255.
  EXPECT_EQ(console.text, std::to_string(before) +
                              " bytes free before loading module\r\n"
                              "tiny song\r\n\r\n"
                              "2 instruments\r\n2 patterns\r\n3 orders\r\n"
                              "loading instruments..\r\n"
                              "loading patterns..\r\n" +
                              std::to_string(after) + " bytes free after loading module\r\n");
  EXPECT_TRUE(Module.Loaded);
  EXPECT_EQ(pc.runtime().heap().FreeBytes(), after + kTransferBufferSize) << "the transfer buffer is released at the end";
  EXPECT_TRUE(pc.runtime().diagnostics().empty());
}

TEST_F(LoaderTest, NoInstrumentsWritesTheLineEndRightAfterTheHeading) {
  S3mModule m;
  m.patterns = {PatternOf(EmptyRows())};
  WriteModule(m);
  Load();
  EXPECT_NE(console.text.find("0 instruments\r\n"), std::string::npos);
  EXPECT_NE(console.text.find("loading instruments\r\nloading patterns.\r\n"), std::string::npos);
  EXPECT_TRUE(Module.Loaded);
  // Nothing was uploaded, so the next free card address has not moved from the first.
  EXPECT_EQ(Module.NextCardAddress, kFirstCardAddress);
}

TEST_F(LoaderTest, PatternPointerZeroIsAnEmptyPatternWithItsDot) {
  S3mModule m;
  m.patterns = {NoPattern(), PatternOf(EmptyRows()), NoPattern()};
  WriteModule(m);
  Load();
  EXPECT_NE(console.text.find("loading patterns...\r\n"), std::string::npos);
  EXPECT_EQ(Module.PatternTable[0], nullptr);
  ASSERT_NE(Module.PatternTable[1], nullptr);
  // The length word at the start of the block counts itself, hence the 2 on top of the rows.
  EXPECT_EQ(ReadWord(Module.PatternTable[1]), EmptyRows().size() + 2);
  EXPECT_EQ(Module.PatternTable[1][2], 0);
  EXPECT_EQ(Module.PatternTable[2], nullptr);
}

TEST_F(LoaderTest, NonSampleInstrumentIsKeptButUploadsNothing) {
  S3mModule m;
  m.instruments = {NotASample(2), SampleOf(Ramp(10))};
  // The data is there on purpose: the loader has to leave it alone because of the instrument's
  // type, not because there is nothing to upload.
  m.instruments[0].data = Ramp(300);
  m.instruments[0].volume = 33;
  m.patterns = {PatternOf(EmptyRows())};
  WriteModule(m);
  Load();
  ASSERT_TRUE(Module.Loaded);
  EXPECT_EQ(Module.Instruments[0], 2);
  EXPECT_EQ(Module.Instruments[s3m::kInsVolume], 33);
  // A sample that is uploaded has its length raised by 4, so an unchanged 300 shows that this
  // record went past that step.
  EXPECT_EQ(ReadDword(Module.Instruments + s3m::kInsLength), 300u) << "its length is not raised";
  EXPECT_EQ(ReadDword(InstrumentRecord(2) + s3m::kInsSampleAddress), kFirstCardAddress)
      << "the sample after it takes the first frame";
  // A frame is the sample with four zero bytes before and four after it: 10 + 8 = 18.
  EXPECT_EQ(Module.NextCardAddress, kFirstCardAddress + 18);
}

TEST_F(LoaderTest, TwoSamplesLieInFramesFrom10000On) {
  // The fill differs from the zeros around a sample, so padding the loader wrote can be told from
  // memory it never touched.
  std::fill(gf1.dram.begin(), gf1.dram.end(), 0xEE);
  S3mModule m;
  const auto a = Ramp(1000), b = Ramp(500, 13, 200);
  m.instruments = {SampleOf(a), SampleOf(b)};
  m.patterns = {PatternOf(EmptyRows())};
  WriteModule(m);
  Load();
  ASSERT_TRUE(Module.Loaded);
  EXPECT_EQ(ReadDword(InstrumentRecord(1) + s3m::kInsSampleAddress), 10000u);
  // The stored length is the sample's 1000 bytes plus 4. The frame itself takes 1008, which puts
  // the second one at 10000 + 1008 = 11008, and that one ends at 11008 + 508 = 11516.
  EXPECT_EQ(ReadDword(InstrumentRecord(1) + s3m::kInsLength), 1004u);
  EXPECT_EQ(ReadDword(InstrumentRecord(2) + s3m::kInsSampleAddress), 11008u);
  EXPECT_EQ(ReadDword(InstrumentRecord(2) + s3m::kInsLength), 504u);
  EXPECT_EQ(Module.NextCardAddress, 11516u);
  // These are the first and last bytes of the four zero runs, one before and one after each
  // sample.
  for (uint32_t z : {10000u, 10003u, 11004u, 11007u, 11008u, 11011u, 11512u, 11515u}) EXPECT_EQ(gf1.dram[z], 0) << z;
  // Sample data starts four bytes into its frame. Flipping the top bit turns the file's unsigned
  // bytes into the signed ones the card plays: 0x80, the middle, becomes 0.
  for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(gf1.dram[10004 + i], a[i] ^ 0x80) << i;
  for (size_t i = 0; i < b.size(); ++i) ASSERT_EQ(gf1.dram[11012 + i], b[i] ^ 0x80) << i;
  EXPECT_EQ(gf1.dram[11516], 0xEE) << "nothing past the last frame";
  EXPECT_EQ(gf1.dram[9999], 0xEE);
}

struct PanCase {
  const char* what;
  uint8_t master_volume;
  uint8_t pan_flag;
  std::array<uint8_t, 4> file_pan;   // channels 0..3 of the file's table
  std::array<uint8_t, 4> expected;   // PanTable of channels 0..3
  std::array<uint8_t, 4> settings = {0, 1, 2, 3};  // channel settings of channels 0..3: all on the left
};

class PanTableTest : public MusicTest, public ::testing::WithParamInterface<PanCase> {};

// Three inputs decide a channel's pan: bit 7 of the master volume selects stereo, a pan flag of
// 252 says the file has a pan table, and the channel setting names a side. Mono overrides the
// other two and gives 7 everywhere.
TEST_P(PanTableTest, InitialPanOfTheChannels) {
  const PanCase& c = GetParam();
  S3mModule m;
  m.master_volume = c.master_volume;
  m.pan_flag = c.pan_flag;
  // Only the first four entries are replaced; the other channels keep what the fixture gives them,
  // and the checks on channels 30 and 31 rely on that.
  std::copy(c.file_pan.begin(), c.file_pan.end(), m.pan.begin());
  std::copy(c.settings.begin(), c.settings.end(), m.channel_settings.begin());
  m.patterns = {PatternOf(EmptyRows())};
  WriteModule(m);
  Load();
  ASSERT_TRUE(Module.Loaded);
  for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(Module.PanTable[ch], c.expected[ch]) << "channel " << ch;
  // Channels 16..31 are unused and their file bytes 0: without bit 5 and
  // without a side in their setting they take the stereo default.
  const bool table = (c.master_volume & 0x80) && c.pan_flag == 252;
  const bool stereo = c.master_volume & 0x80;
  // The stereo default goes by the channel number: even channels get 12, odd ones 3.
  EXPECT_EQ(Module.PanTable[30], stereo ? 12 : 7) << table;
  EXPECT_EQ(Module.PanTable[31], stereo ? 3 : 7);
}

// With the mute bit 0x80 taken off, settings 0 to 7 give 3 and 8 to 15 give 12, so 0x80 | 11 is
// still 12. Setting 20 names no side: on channel 0 or 2 it falls to the even default, 12. A table
// byte with bit 5 set wins over all this and is kept whole, as 0x2A is, while 0x08 lacks the bit
// and is passed over.
INSTANTIATE_TEST_SUITE_P(
    Loader, PanTableTest,
    ::testing::Values(PanCase{"mono, even with a table", 48, 252, {0x2C, 0x24, 0x21, 0x2F}, {7, 7, 7, 7}},
                      PanCase{"stereo without a table: all on the left", 0x80 | 48, 0, {0x2C, 0x24, 0x21, 0x2F},
                              {3, 3, 3, 3}},
                      // Left, right, left, right: not mirrored.
                      PanCase{"stereo without a table: sides from the settings", 0x80 | 48, 0, {0, 0, 0, 0},
                              {3, 12, 3, 12}, {0, 8, 1, 9}},
                      // Settings that name no side (a synthesiser channel, an unused one) alternate;
                      // muted channels keep their side.
                      PanCase{"stereo without a table: the default where no side is named", 0x80 | 48, 0,
                              {0, 0, 0, 0}, {12, 3, 3, 12}, {20, 255, 0x80 | 2, 0x80 | 12}},
                      PanCase{"stereo table, bit 5 bytes as stored", 0x80 | 48, 252, {0x2C, 0x24, 0x21, 0x2F},
                              {0x2C, 0x24, 0x21, 0x2F}},
                      PanCase{"stereo table, bytes without bit 5 take the side of the channel setting",
                              0x80 | 48, 252, {0x08, 0x00, 0x0F, 0x2A}, {3, 3, 3, 0x2A}},
                      // Left, right, a synthesiser channel that names no side, right though muted.
                      PanCase{"stereo table, sides from the settings or the default", 0x80 | 48, 252,
                              {0x00, 0x00, 0x00, 0x00}, {3, 12, 12, 12}, {1, 9, 20, 0x80 | 11}}),
    [](const auto& p) { return "case" + std::to_string(p.index); });

TEST_F(LoaderTest, SongNameOf28CharactersRunsOnIntoTheHeader) {
  S3mModule m;
  // All 28 bytes are letters, so no zero ends the name. Printing goes on through the next two
  // header bytes, 0x1A and the type 16 (0x10), and stops at the zero after them.
  std::array<uint8_t, 28> name{};
  for (int i = 0; i < 28; ++i) name[i] = static_cast<uint8_t>('A' + i % 26);
  m.raw_name = name;
  m.patterns = {PatternOf(EmptyRows())};
  WriteModule(m);
  Load();
  const std::string expected = std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZAB") + "\x1A\x10" + "\r\n\r\n";
  EXPECT_NE(console.text.find("module\r\n" + expected + "0 instruments"), std::string::npos) << console.text;
}

struct RejectCase {
  const char* what;
  size_t keep_bytes;  // 0 = whole file
  uint8_t type;
  const char* signature;
};

class RejectedHeaderTest : public MusicTest, public ::testing::WithParamInterface<RejectCase> {};

TEST_P(RejectedHeaderTest, OnlyTheFirstLineAndTheHeaderBlock) {
  const RejectCase& c = GetParam();
  S3mModule m;
  m.type = c.type;
  m.signature = c.signature;
  m.patterns = {PatternOf(EmptyRows())};
  auto bytes = BuildS3m(m).bytes;
  // Cutting happens after the build, so the header's contents are valid and its length alone is at
  // fault.
  if (c.keep_bytes) bytes.resize(c.keep_bytes);
  WriteModule(bytes);
  const auto end = Load();
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_TRUE(loaded_and_returned_);
  // The check comes before the song name is printed, so the text ends after the free-memory line.
  EXPECT_EQ(console.text, std::to_string(HeapSize() - kTransferBufferSize) + " bytes free before loading module\r\n");
  EXPECT_FALSE(Module.Loaded);
  EXPECT_NE(Module.ModuleHeader, nullptr);
  EXPECT_EQ(Module.OrderList, nullptr);
  // The transfer buffer has been given back although the load failed. The header's 96 bytes are a
  // multiple of the heap's granule and need no rounding.
  EXPECT_EQ(pc.runtime().heap().FreeBytes(), HeapSize() - 96) << "only the header block stays";
  ASSERT_EQ(pc.runtime().diagnostics().size(), 1u) << "the person is told why there is no music";
  EXPECT_EQ(pc.runtime().diagnostics()[0], "music module 'musiikki.s3m' is not an S3M module; the show runs without music");
}

// One case for each condition: 95 bytes is one short of a header, type 17 is one off the accepted
// 16, and the signature differs only in the case of its last letter.
INSTANTIATE_TEST_SUITE_P(Loader, RejectedHeaderTest,
                         ::testing::Values(RejectCase{"short", 95, 16, "SCRM"}, RejectCase{"type", 0, 17, "SCRM"},
                                           RejectCase{"signature", 0, 16, "SCRm"}),
                         [](const auto& p) { return std::string(p.param.what); });

TEST_F(LoaderTest, MissingFileOrEmptyNameLoadsAndWritesNothing) {
  for (const char* name : {"musiikki.s3m", ""}) {
    // Text piles up across loads, so it is cleared to let each round judge its own output.
    console.text.clear();
    Load(name);
    EXPECT_TRUE(loaded_and_returned_);
    EXPECT_EQ(console.text, "");
    EXPECT_EQ(Module.ModuleHeader, nullptr);
    EXPECT_FALSE(Module.Loaded);
    // The whole heap is free, so not even the transfer buffer or a header block stays behind.
    EXPECT_EQ(pc.runtime().heap().FreeBytes(), HeapSize());
  }
}

// A file cut short after its header, or a pointer past its end, is a
// rejected module: the program goes on, and one line goes to the host.
struct CutCase {
  // The test body compares this text to choose the damage, so a new case needs its own branch
  // there. Without one the file stays whole and the test fails because the module loads.
  const char* what;
  const char* where;
};

class CutShortTest : public MusicTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutShortTest, RejectedWithOneHostLineAndTheProgramGoesOn) {
  const std::string what = GetParam().what;
  S3mModule m;
  m.orders = {0, 0, 255};
  m.instruments = {SampleOf(Ramp(1000))};
  m.patterns = {PatternOf(PackRows({{At(0).Play(0x40, 1)}}))};
  // Sample data follows the patterns in the file: a cut pattern has none.
  if (what == "pattern") m.instruments.clear();
  S3mFile f = BuildS3m(m);
  auto& b = f.bytes;
  // The 96-byte header and one of the three order bytes remain.
  if (what == "orders") b.resize(97);
  if (what == "instrument table") b.resize(99 + 1);  // 96 + 3 orders, half a word
  // Half of the 80-byte instrument record is left.
  if (what == "instrument") b.resize(f.instrument_offsets[0] + 40);
  // A single missing byte of the 1000 is enough for the sample to count as cut short.
  if (what == "sample") b.resize(f.sample_offsets[0] + 999);
  // The length word and eight bytes of rows remain, fewer than the pattern's stored length
  // promises.
  if (what == "pattern") b.resize(f.pattern_offsets[0] + 10);
  // Pointers count 16-byte paragraphs, so 0xFFFF means offset 1,048,560, far past the end of this
  // small file.
  if (what == "pattern pointer") PutWord(b, f.pattern_table, 0xFFFF);
  // The instrument pointers follow the 96-byte header and the three orders, so the first lies at
  // 99.
  if (what == "instrument pointer") PutWord(b, 99, 0xFFFF);
  WriteModule(b);
  const auto end = Load();
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(end.runtime_error, 0);
  EXPECT_TRUE(loaded_and_returned_) << "LoadModule returns";
  EXPECT_FALSE(Module.Loaded);
  ASSERT_EQ(pc.runtime().diagnostics().size(), 1u);
  EXPECT_EQ(pc.runtime().diagnostics()[0],
            std::string("music module 'musiikki.s3m' is cut short at ") + GetParam().where +
                "; the show runs without music");
  // The early way out must also release the transfer buffer and clear its pointer.
  EXPECT_EQ(Module.TransferBuffer, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Loader, CutShortTest,
                         ::testing::Values(CutCase{"orders", "the order list"},
                                           CutCase{"instrument table", "instrument 1"},
                                           CutCase{"instrument", "instrument 1"},
                                           CutCase{"sample", "the sample of instrument 1"},
                                           CutCase{"pattern", "pattern 0"},
                                           CutCase{"pattern pointer", "pattern 0"},
                                           CutCase{"instrument pointer", "instrument 1"}),
                         [](const auto& p) {
                           // GoogleTest accepts only letters, digits and underscores in a
                           // parameterised test's name, so the spaces are replaced.
                           std::string s = p.param.what;
                           std::replace(s.begin(), s.end(), ' ', '_');
                           return s;
                         });

// Samples the card cannot play as stored arrive as `length` unsigned 8-bit
// samples, turned signed by the upload like every other sample.
struct SampleCase {
  const char* what;
  uint8_t flags;
  uint16_t sample_format;
  std::vector<uint8_t> file_data;  // 4 samples
  // These bytes are already signed, as they lie in the card's memory after the upload.
  std::array<uint8_t, 4> card;     // what the card holds
};

class SampleConversionTest : public MusicTest, public ::testing::WithParamInterface<SampleCase> {};

TEST_P(SampleConversionTest, CardHoldsLength8BitBytes) {
  const SampleCase& c = GetParam();
  std::fill(gf1.dram.begin(), gf1.dram.end(), 0xEE);
  S3mModule m;
  m.sample_format = c.sample_format;
  // The second sample's one job is to show where the first frame ends.
  m.instruments = {SampleOf(c.file_data, c.flags), SampleOf({0x80})};
  // Length counts samples, not bytes: four samples take 4 bytes in the plain cases and 16 in the
  // wide stereo one.
  m.instruments[0].length = 4;
  m.patterns = {PatternOf(EmptyRows())};
  WriteModule(m);
  Load();
  ASSERT_TRUE(Module.Loaded);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(gf1.dram[10004 + i], c.card[i]) << i;
  // The closing zeros come right after the fourth sample, so nothing of a right channel or of
  // leftover low bytes got through.
  EXPECT_EQ(gf1.dram[10008], 0);
  EXPECT_EQ(ReadDword(InstrumentRecord(1) + s3m::kInsLength), 8u);
  // Four converted samples and eight zero bytes make a frame of 12, whatever size the data had in
  // the file.
  EXPECT_EQ(ReadDword(InstrumentRecord(2) + s3m::kInsSampleAddress), 10012u);
}

// Flag 2 means stereo, with the whole left channel stored before the right, and flag 4 means
// 16-bit samples, low byte first. The wide unsigned sample 0x12, 0x00 keeps its high byte 0x00,
// which the upload turns into 0x80. Wide signed data comes out with its high bytes unchanged,
// since it is made unsigned first and then turned back. For 8-bit data the signed format makes no
// difference.
INSTANTIATE_TEST_SUITE_P(
    Loader, SampleConversionTest,
    ::testing::Values(
        SampleCase{"mono8", 0, 2, {0x00, 0x80, 0xFF, 0x10}, {0x80, 0x00, 0x7F, 0x90}},
        SampleCase{"mono8_signed_format_still_unsigned", 0, 1, {0x00, 0x80, 0xFF, 0x10}, {0x80, 0x00, 0x7F, 0x90}},
        SampleCase{"stereo8_left_channel", 2, 2, {0x00, 0x80, 0xFF, 0x10, 1, 2, 3, 4}, {0x80, 0x00, 0x7F, 0x90}},
        SampleCase{"wide_unsigned_high_bytes", 4, 2, {0x12, 0x00, 0x34, 0x80, 0x56, 0xFF, 0x78, 0x10},
                   {0x80, 0x00, 0x7F, 0x90}},
        SampleCase{"wide_signed_high_bytes", 4, 1, {0x12, 0x00, 0x34, 0x80, 0x56, 0xFF, 0x78, 0x10},
                   {0x00, 0x80, 0xFF, 0x10}},
        SampleCase{"wide_stereo_left_channel", 6, 2,
                   {0x12, 0x00, 0x34, 0x80, 0x56, 0xFF, 0x78, 0x10, 9, 9, 9, 9, 9, 9, 9, 9},
                   {0x80, 0x00, 0x7F, 0x90}}),
    [](const auto& p) { return std::string(p.param.what); });

TEST_F(LoaderTest, SampleLongerThanTheTransferBufferIsCutAtItsSize) {
  // The first length still fits in 16 bits and the second does not; both must be cut to the same
  // 65528.
  for (const uint32_t length : {65535u, 70000u}) {
    S3mModule m;
    m.instruments = {SampleOf(Ramp(length, 1, 0), 1), SampleOf({0x80, 0x81})};
    m.instruments[0].loop_begin = 1000;
    // The loop ends at the full length, beyond the cut, so the loader has to pull it back.
    m.instruments[0].loop_end = length;
    m.patterns = {PatternOf(EmptyRows())};
    const S3mFile f = BuildS3m(m);
    WriteModule(f.bytes);
    Load();
    ASSERT_TRUE(Module.Loaded) << length;
    // The header block is allocated after the transfer buffer, so a read that ran past the buffer
    // would show up as damage here.
    EXPECT_TRUE(std::equal(f.bytes.begin(), f.bytes.begin() + 96, Module.ModuleHeader))
        << "the block after the transfer buffer is untouched";
    const uint8_t* first = InstrumentRecord(1);
    EXPECT_EQ(ReadDword(first + s3m::kInsLength), 65528u + 4);
    EXPECT_EQ(ReadDword(first + s3m::kInsLoopBegin), 1000u);
    EXPECT_EQ(ReadDword(first + s3m::kInsLoopEnd), 65528u) << "the loop stays inside what reached the card";
    // The last byte kept is index 65527, whose low byte 0xF7 becomes 0x77 on the card. The next
    // byte is already padding.
    EXPECT_EQ(gf1.dram[10004 + 65527], static_cast<uint8_t>(65527 ^ 0x80));
    EXPECT_EQ(gf1.dram[10004 + 65528], 0);
    // A full buffer of 65528 bytes with its eight zeros fills exactly 65536.
    EXPECT_EQ(ReadDword(InstrumentRecord(2) + s3m::kInsSampleAddress), 10000u + 65536);
    EXPECT_EQ(gf1.dram[10000 + 65536 + 4], 0x00);
    EXPECT_EQ(gf1.dram[10000 + 65536 + 5], 0x01);
  }
}

TEST_F(LoaderTest, LongWideSampleIsConvertedInBufferSizedPieces) {
  std::vector<uint8_t> data(2 * 40000);
  // Only the high bytes are set, to a pattern that depends on the index; a piece that began at an
  // odd byte would deliver the zero low bytes instead.
  for (size_t i = 0; i < 40000; ++i) data[2 * i + 1] = static_cast<uint8_t>(i * 3);
  S3mModule m;
  m.instruments = {SampleOf(data, 4)};
  m.instruments[0].length = 40000;
  m.patterns = {PatternOf(EmptyRows())};
  WriteModule(m);
  Load();
  ASSERT_TRUE(Module.Loaded);
  // The buffer's 65528 bytes hold 32764 wide samples, so 32763 is the last of the first piece and
  // 32764 the first of the second. The other two indices are the ends of the sample.
  for (size_t i : {size_t{0}, size_t{32763}, size_t{32764}, size_t{39999}}) {
    EXPECT_EQ(gf1.dram[10004 + i], static_cast<uint8_t>((i * 3) ^ 0x80)) << i;
  }
  EXPECT_EQ(Module.NextCardAddress, 10000u + 40000 + 8);
}

TEST_F(LoaderTest, MoreThan100PatternsKeepsTheFirst100AndCountsAll) {
  S3mModule m;
  for (int i = 0; i < 102; ++i) m.patterns.push_back(PatternOf(EmptyRows()));
  WriteModule(m);
  Load();
  ASSERT_TRUE(Module.Loaded);
  EXPECT_NE(console.text.find("102 patterns\r\n"), std::string::npos);
  // The dots count patterns met in the file, not patterns kept, so the two past the limit get
  // theirs too.
  EXPECT_NE(console.text.find("loading patterns" + std::string(102, '.') + "\r\n"), std::string::npos);
  // Index 99 is the last pattern kept.
  EXPECT_NE(Module.PatternTable[99], nullptr);
  EXPECT_EQ(PlayablePatterns(), 100);
}

TEST_F(LoaderTest, SampleThatWouldPassTheCardsMemoryStaysSilent) {
  S3mModule m;
  // Each sample fills the transfer buffer, so each frame takes 65536 bytes. Fifteen frames end at
  // 993,040; a sixteenth would end at 1,058,576, past the 1,048,576 bytes a GF1 can address.
  const auto data = Ramp(kTransferBufferSize);
  for (int i = 0; i < 16; ++i) m.instruments.push_back(SampleOf(data));
  m.patterns = {PatternOf(EmptyRows())};
  WriteModule(m);
  Load();
  ASSERT_TRUE(Module.Loaded);
  EXPECT_EQ(InstrumentRecord(15)[s3m::kInsType], 1);
  EXPECT_EQ(ReadDword(InstrumentRecord(15) + s3m::kInsSampleAddress), 10000u + 14 * 65536);
  EXPECT_EQ(InstrumentRecord(16)[s3m::kInsType], 0) << "no longer a sample: no note plays it";
  // The refused sample does not move the next free address, which stays at the end of the
  // fifteenth frame.
  EXPECT_EQ(Module.NextCardAddress, 10000u + 15 * 65536);
  EXPECT_EQ(gf1.dram[10004], data[0] ^ 0x80) << "the first sample is not overwritten";
}

TEST_F(LoaderTest, PatternTooShortForItsLengthWordIsEmpty) {
  S3mModule m;
  m.patterns = {PatternOf({}), PatternOf(EmptyRows())};
  // The length word alone takes two bytes, so a stored length of 1 cannot even cover it. The
  // loader leaves the table entry null and goes on to the next pattern instead of rejecting the
  // module.
  m.patterns[0].stored_length = 1;
  WriteModule(m);
  Load();
  ASSERT_TRUE(Module.Loaded);
  EXPECT_EQ(Module.PatternTable[0], nullptr);
  EXPECT_NE(Module.PatternTable[1], nullptr);
}


// A pattern's stored length against where its 64 rows end.
struct StoredLengthCase {
  const char* what;
  bool last_row_ended;  // false: row 63's end byte replaced by bytes that are no pattern data
  int stored_less;      // the stored length less than the rows with their length word
  size_t cut_from_file;  // bytes cut off the end of the file (the pattern is last in it)
  int kept_less;        // the block's length less than the rows with their length word
};

class StoredLengthTest : public MusicTest, public ::testing::WithParamInterface<StoredLengthCase> {};

TEST_P(StoredLengthTest, TheBlockHoldsTheRowsWhereTheLengthLeavesOutItsWord) {
  const StoredLengthCase& c = GetParam();
  // Row 63 holds a note: its entry's last byte and the row's end byte are
  // the pattern's last two.
  std::vector<uint8_t> rows = PackRows({{}, {At(1).Play(0x40, 1)}});
  // The entry goes in before the final byte, which ends row 63. It is three bytes long: 0x21 for
  // channel 1 with note and instrument, then the note 0x40 and instrument 1.
  rows.insert(rows.end() - 1, {0x21, 0x40, 0x01});
  if (!c.last_row_ended) {
    // Taking off the end byte leaves row 63 open, and the two bytes put in its place do not close
    // it.
    rows.pop_back();
    rows.insert(rows.end(), {0x41, 0x30});  // an entry that the file's next bytes would have to end
  }
  S3mModule m;
  m.patterns = {PatternOf(rows)};
  // This is the correct length of the block, its own two-byte word included; the case's stored and
  // kept lengths are both measured down from it.
  const int with_word = static_cast<int>(rows.size()) + 2;
  m.patterns[0].stored_length = static_cast<uint16_t>(with_word - c.stored_less);
  std::vector<uint8_t> file = BuildS3m(m).bytes;
  // The module has no samples, so the pattern lies last and the cut takes bytes from its end.
  file.resize(file.size() - c.cut_from_file);
  WriteModule(file);
  Load();
  ASSERT_TRUE(Module.Loaded) << c.what;
  const uint8_t* block = Module.PatternTable[0];
  ASSERT_NE(block, nullptr);
  const uint16_t length = PatternBlockLength(block);
  EXPECT_EQ(length, with_word - c.kept_less) << c.what;
  // Rows start after the length word. Only the bytes the block claims to hold are compared, so a
  // block kept short must still match the beginning of the rows.
  EXPECT_TRUE(std::equal(block + 2, block + length, rows.begin())) << c.what;
}

// A shortfall of two is what a length that leaves out its own word gives. The loader then keeps
// two more bytes, provided the file has them and row 63 ends with them; otherwise the stored
// length stands. A shortfall of three is left as it is.
INSTANTIATE_TEST_SUITE_P(
    Loader, StoredLengthTest,
    ::testing::Values(StoredLengthCase{"stored with its word", true, 0, 0, 0},
                      StoredLengthCase{"stored without its word: 2 bytes more", true, 2, 0, 0},
                      StoredLengthCase{"without its word, the file ending at it", true, 2, 2, 2},
                      StoredLengthCase{"last row without an end byte: as stored", false, 2, 0, 2},
                      StoredLengthCase{"stored 3 short: as stored", true, 3, 0, 3}),
    [](const auto& p) { return "case" + std::to_string(p.index); });
}  // namespace
}  // namespace test
