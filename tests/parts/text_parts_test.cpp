// The text parts: the byte stream on standard output, when each entry is
// written, and how the schedule copes with missed ticks and a jumping clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parts/text_parts.h"
#include "parts_machine.h"

namespace {

constexpr char kClear[] = "\x1B[2J";

// Standard output as a device: each write, with the tick it came at.
class RecordingOutput final : public machine::DosOutputDevice {
 public:
  explicit RecordingOutput(machine::Machine& pc) : pc_(pc) { pc.dos().SetStdout(this); }
  bool Write(const uint8_t* data, size_t size) override {
    writes.push_back({std::string(reinterpret_cast<const char*>(data), size), pc_.bios().ticks()});
    return !fail;
  }
  struct Entry {
    std::string bytes;
    uint32_t tick;
  };
  std::vector<Entry> writes;
  bool fail = false;

 private:
  machine::Machine& pc_;
};

struct TextRun {
  std::vector<RecordingOutput::Entry> clears;  // the leading clear-screen writes
  std::vector<RecordingOutput::Entry> texts;   // everything after them
  uint32_t ended_at;
};

constexpr uint32_t kStart = 1000;

TextRun RunPart(void (*part)(), void (*tick_handler)() = nullptr) {
  test::PartsMachine m;
  RecordingOutput out(m.pc);
  m.SetTicks(kStart);
  if (tick_handler) m.pc.SetVector(8, tick_handler);
  part();
  TextRun run;
  size_t i = 0;
  while (i < out.writes.size() && out.writes[i].bytes.starts_with(kClear)) run.clears.push_back(out.writes[i++]);
  run.texts.assign(out.writes.begin() + static_cast<long>(i), out.writes.end());
  run.ended_at = m.pc.bios().ticks() - kStart;
  return run;
}

std::vector<std::string> Bytes(const std::vector<RecordingOutput::Entry>& entries) {
  std::vector<std::string> b;
  for (const auto& e : entries) b.push_back(e.bytes);
  return b;
}
std::vector<uint32_t> Ticks(const std::vector<RecordingOutput::Entry>& entries) {
  std::vector<uint32_t> t;
  for (const auto& e : entries) t.push_back(e.tick - kStart);
  return t;
}

std::string Line(std::string_view text) { return std::string(text) + "\r\n"; }

TEST(CreditsPart, ClearsManyTimesThenWritesEveryEntryOnItsOwnLine) {
  const TextRun run = RunPart(&CreditsPart);
  EXPECT_GT(run.clears.size(), 10u);  // once per pass of the loop in tick 5
  for (const auto& c : run.clears) {
    EXPECT_EQ(c.bytes, std::string(kClear) + "\r\n");
    // Written in tick 5; the last one may finish in tick 6.
    EXPECT_GE(c.tick - kStart, 5u);
    EXPECT_LE(c.tick - kStart, 6u);
  }
  EXPECT_EQ(run.clears[run.clears.size() - 2].tick - kStart, 5u);
  const std::vector<std::string> expected = {
      Line("Krediz "),
      Line(" "),
      Line("koodi: " + std::string(CreditedNames[0])),
      Line(CreditedNames[1]),
      Line(CreditedNames[2]),
      Line("- "),
      Line("Muzik: " + std::string(CreditedNames[3])),
  };
  EXPECT_EQ(Bytes(run.texts), expected);
  EXPECT_EQ(Ticks(run.texts), (std::vector<uint32_t>{10, 19, 28, 37, 46, 55, 64}));
  EXPECT_EQ(run.ended_at, 73u);
}

TEST(GreetingsPart, OneFirstLineThenAGreetingPerLineAndTheEchoFourTimes) {
  const TextRun run = RunPart(&GreetingsPart);
  EXPECT_GT(run.clears.size(), 10u);
  for (const auto& c : run.clears) EXPECT_EQ(c.bytes, kClear);  // no line end: one first line
  std::vector<std::string> expected = {"gREETTiNGS ", Line("tU ")};
  std::vector<uint32_t> ticks = {10, 19};
  for (int g = 1; g <= 36; ++g) {
    const int times = g == 27 ? 4 : 1;
    for (int k = 0; k < times; ++k) expected.push_back(Line(Greetings[g - 1]));
  }
  for (uint32_t t = 28; t <= 262; t += 9) ticks.push_back(t);
  for (uint32_t t = 281; t <= 380; t += 9) ticks.push_back(t);  // 300 has no entry
  EXPECT_EQ(Bytes(run.texts), expected);
  EXPECT_EQ(Ticks(run.texts), ticks);
  EXPECT_EQ(run.ended_at, 389u);
}

// INT 8 that skips the tick value kStart + 37, as when a pass of the loop
// takes longer than a tick.
void TickSkipping37() {
  machine::Machine& pc = machine::Machine::Current();
  machine::Bios::TimerInterrupt();
  if (pc.bios().ticks() == kStart + 37) pc.bios().SetTicks(kStart + 38);
}

TEST(CreditsPart, AMissedTickLosesItsEntryAndMovesTheRestOneTickOn) {
  const TextRun run = RunPart(&CreditsPart, &TickSkipping37);
  const std::vector<std::string> bytes = Bytes(run.texts);
  ASSERT_EQ(bytes.size(), 6u);
  EXPECT_EQ(bytes[3], Line(CreditedNames[2]));  // name 2 never written
  EXPECT_EQ(Ticks(run.texts), (std::vector<uint32_t>{10, 19, 28, 47, 56, 65}));
  EXPECT_EQ(run.ended_at, 74u);
}

// The BIOS count goes back to 0 at midnight, 20 ticks after the start.
void MidnightAfter20() {
  machine::Machine& pc = machine::Machine::Current();
  machine::Bios::TimerInterrupt();
  if (pc.bios().ticks() == kStart + 20) pc.bios().SetTicks(0);
}

TEST(TextParts, ATickCountThatJumpsPastTheEndStillEndsThePart) {
  for (void (*part)() : {&CreditsPart, &GreetingsPart}) {
    const TextRun run = RunPart(part, &MidnightAfter20);
    EXPECT_EQ(run.texts.size(), 2u);  // the entries at 10 and 19
    EXPECT_EQ(run.ended_at + kStart, 0u);  // ended at once on the jump
  }
}

TEST(TextParts, NamesAreShortAndEndInABlank) {
  for (std::string_view name : CreditedNames) {
    EXPECT_GE(name.size(), 4u) << name;
    EXPECT_LE(name.size(), 24u) << name;
    EXPECT_EQ(name.back(), ' ') << name;
  }
  for (std::string_view name : Greetings) {
    EXPECT_GE(name.size(), 4u) << name;
    EXPECT_LE(name.size(), 24u) << name;
    EXPECT_EQ(name.back(), ' ') << name;
  }
}

TEST(TextParts, AFailedWriteIsRunTimeError101) {
  test::PartsMachine m;
  RecordingOutput out(m.pc);
  out.fail = true;
  const machine::ProgramTerminated end = machine::RunProgram(m.pc, &CreditsPart);
  EXPECT_EQ(end.runtime_error, 101);
  EXPECT_EQ(out.writes.size(), 1u);
}

}  // namespace
