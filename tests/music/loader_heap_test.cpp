// A module that asks for more heap than the show can spare is refused
// before its block is taken: the show goes on without music, with one line
// to the host, and the heap the rest of the show takes later stays free
// (the timer service's and the player's exit records, the hidden part's
// cloud and five figures).
#include <gtest/gtest.h>

#include "frame/exit_chain.h"
#include "hidden/hidden_part.h"
#include "music/module.h"
#include "music_fixture.h"

namespace test {
namespace {

constexpr uint32_t kPatternBlock = 0xFFFF;  // the largest stored pattern length

// A file whose header asks for `instruments` instrument records and has
// `patterns` pattern pointers all to one block of `pattern_length` bytes.
std::vector<uint8_t> ModuleAsking(uint16_t instruments, uint16_t patterns, uint16_t pattern_length,
                                  size_t file_size) {
  S3mModule m;
  m.orders = {0, 255};
  S3mFile f = BuildS3m(m);
  std::vector<uint8_t>& b = f.bytes;
  PutWord(b, 34, instruments);
  PutWord(b, 36, patterns);
  const size_t pattern_table = 96 + m.orders.size() + 2 * size_t{instruments};
  const size_t block = (pattern_table + 2 * size_t{patterns} + 15) / 16 * 16;
  b.resize(std::max(file_size, block + pattern_length));
  for (uint16_t i = 0; i < patterns; ++i) PutWord(b, pattern_table + 2 * i, static_cast<uint16_t>(block / 16));
  PutWord(b, block, pattern_length);
  return b;
}

// A module whose patterns have the given stored lengths.
std::vector<uint8_t> ModuleWithPatterns(const std::vector<uint16_t>& lengths) {
  S3mModule m;
  m.orders = {0, 255};
  for (const uint16_t length : lengths) m.patterns.push_back(PatternOf(std::vector<uint8_t>(length - 2, 0)));
  return BuildS3m(m).bytes;
}

// The free heap when the patterns' turn comes: the heap less the transfer
// buffer, the header, the order list of two bytes, the pan table and the
// empty instrument block, each in 8-byte granules; less what the rest of
// the show takes, it is what the patterns may have.
constexpr uint32_t kSpareForPatterns = machine::Heap::kDefaultSize - kTransferBufferSize - 96 - 8 - 32 - 8 -
                                       (2 * sizeof(ExitNode) + kHiddenPartHeapBytes);
constexpr uint16_t kBigPattern = 0xFFF0;
// Five big patterns, and what is left, in whole paragraphs (the loader
// counts each block in paragraphs, never less than the heap takes).
constexpr uint16_t kLastThatFits = (kSpareForPatterns - 5 * kBigPattern) / 16 * 16;

// What the show takes after loading, taken as it takes it.
void TakeTheRestOfTheShow() {
  for (int i = 0; i < 2; ++i) (void)HeapAllocate(sizeof(ExitNode));
  (void)HeapAllocate(64000);
  for (int i = 0; i < 5; ++i) (void)HeapAllocate(14400);
}

class LoaderHeapTest : public MusicTest {
 protected:
  // LoadModule, then the rest of the show's heap.
  machine::ProgramTerminated LoadAndGoOn() {
    return machine::RunProgram(pc, [] {
      ResetProgramState();
      GusCard.GusBase = kCardBase;
      LoadModule("musiikki.s3m");
      loaded_and_returned_ = true;
      TakeTheRestOfTheShow();
    });
  }
};

struct HeapCase {
  const char* name;
  std::vector<uint8_t> file;
  const char* at;  // where the module is refused; empty: it loads
};

class HeapRefusal : public LoaderHeapTest, public ::testing::WithParamInterface<HeapCase> {};

TEST_P(HeapRefusal, RefusedBeforeTheHeapRunsOutAndTheShowGoesOn) {
  const HeapCase& c = GetParam();
  WriteModule(c.file);
  const auto end = LoadAndGoOn();
  EXPECT_EQ(end.runtime_error, 0) << "no run-time error 203, now or later";
  EXPECT_TRUE(loaded_and_returned_);
  const auto& lines = pc.runtime().diagnostics();
  if (std::string(c.at).empty()) {
    EXPECT_TRUE(Module.Loaded);
    EXPECT_TRUE(lines.empty()) << (lines.empty() ? "" : lines.front());
    return;
  }
  EXPECT_FALSE(Module.Loaded);
  ASSERT_EQ(lines.size(), 1u);
  const std::string start = std::string("music module 'musiikki.s3m' is too big for memory at ") + c.at + " (";
  EXPECT_EQ(lines[0].rfind(start, 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("left for music); the show runs without music"), std::string::npos) << lines[0];
  EXPECT_EQ(Module.TransferBuffer, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Loader, HeapRefusal,
    ::testing::Values(
        // 16 KB claiming 8,000 instruments: a block of 640,000 bytes.
        HeapCase{"eight_thousand_instruments", ModuleAsking(8000, 0, 0, 16384), "the instruments"},
        // 100 pattern pointers to one 64 KB block: five blocks fit, the
        // sixth would eat into what the rest of the show needs.
        HeapCase{"hundred_pointers_to_one_block", ModuleAsking(0, 100, kPatternBlock, 0), "pattern 5"},
        // Seven patterns of 60,000 bytes (420 KB): the loader could take
        // them all, but then the hidden part's figures would not fit.
        HeapCase{"patterns_the_hidden_part_needs", ModuleAsking(0, 7, 60000, 0), "pattern 5"},
        // The edge: a module that leaves exactly what the rest of the show
        // takes loads; one paragraph more is refused.
        HeapCase{"edge_fits", ModuleWithPatterns({kBigPattern, kBigPattern, kBigPattern, kBigPattern, kBigPattern,
                                                  kLastThatFits}),
                 ""},
        HeapCase{"edge_one_paragraph_over",
                 ModuleWithPatterns({kBigPattern, kBigPattern, kBigPattern, kBigPattern, kBigPattern,
                                     static_cast<uint16_t>(kLastThatFits + 16)}),
                 "pattern 5"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace test
