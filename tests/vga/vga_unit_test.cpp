// The graphics unit's own logic: fills, line widths, unclipped pixel
// addressing with the bank hook, columns of pixels against the same pixels
// one by one, and the register read-modify-write rule.
#include <gtest/gtest.h>

#include "support/fake_devices.h"
#include "support/port_recorder.h"
#include "vga/fill.h"
#include "vga/mode_set.h"
#include "vga/put_pixel.h"
#include "vga/registers.h"

namespace {

std::vector<uint16_t> g_bank_calls;
void RecordBank(uint16_t bank) { g_bank_calls.push_back(bank); }

TEST(FillBytes, OddCountsWriteOneByteThenWords) {
  for (uint16_t count : {uint16_t{0}, uint16_t{1}, uint16_t{5}, uint16_t{6}}) {
    std::array<uint8_t, 10> block{};
    block.fill(0xEE);
    FillBytes(block.data(), count, 0x5A);
    for (size_t i = 0; i < block.size(); ++i) EXPECT_EQ(block[i], i < count ? 0x5A : 0xEE) << count << " " << i;
  }
  std::array<uint8_t, 6> words{};
  FillWords(words.data(), 3, 0x030C);
  EXPECT_EQ(words, (std::array<uint8_t, 6>{0x0C, 0x03, 0x0C, 0x03, 0x0C, 0x03}));
}

TEST(SetVideoMode, LineWidthFromTheTableAndPageOffsetCleared) {
  machine::Machine pc;
  ResetVgaUnitState();
  InitVgaUnit();
  SetVideoMode(0x13);
  EXPECT_EQ(Vga.BytesPerLine, 320);
  Vga.PageOffset = 1234;
  SetVideoMode(0x03);
  EXPECT_EQ(Vga.BytesPerLine, 160);
  EXPECT_EQ(Vga.PageOffset, 0);
  Vga.PageOffset = 77;
  SetVideoMode(0x04);  // not in the table
  EXPECT_EQ(Vga.BytesPerLine, 160);
  EXPECT_EQ(Vga.PageOffset, 0);
  EXPECT_EQ(pc.bios().video_mode(), 0x04);
}

TEST(PutPixel, LinearAddressingWithoutClipping) {
  machine::Machine pc;
  ResetVgaUnitState();
  InitVgaUnit();
  SetVideoMode(0x13);
  Vga.BankSwitchProc = &RecordBank;
  struct Case {
    uint16_t x, y;
    uint32_t offset;
    std::vector<uint16_t> banks;
  };
  const Case cases[] = {
      {319, 199, 63999, {}},
      {0, 205, 64, {1}},
      {0, static_cast<uint16_t>(-1), 65216, {0xFFFF}},
  };
  for (const Case& c : cases) {
    g_bank_calls.clear();
    PokeB(0xA000, static_cast<uint16_t>(c.offset), 0);
    PutPixel(c.x, c.y, 42);
    EXPECT_EQ(PeekB(0xA000, static_cast<uint16_t>(c.offset)), 42) << c.x << "," << static_cast<int16_t>(c.y);
    EXPECT_EQ(g_bank_calls, c.banks);
  }
  // NoBankSwitch never moves CurrentBank, so every such pixel calls again.
  g_bank_calls.clear();
  PutPixel(0, 205, 1);
  PutPixel(0, 205, 1);
  EXPECT_EQ(g_bank_calls, (std::vector<uint16_t>{1, 1}));
  EXPECT_EQ(Vga.CurrentBank, 0);
}

std::vector<machine::Time> g_interrupts;
void StampingTimer() {
  machine::Machine& m = machine::Machine::Current();
  g_interrupts.push_back(m.now());
  m.Out8(0x20, 0x20);
}

// PutPixel, and a column of pixels at once, against the same pixels plotted
// step by step as written: the same clock, interrupts at the same moments,
// the same bank calls and the same bytes, down the screen, across a bank end
// and across the sign of the row.
TEST(PutPixelColumn, EqualsThePixelsStepByStep) {
  struct Case {
    const char* name;
    uint16_t x, y;
    uint32_t count;
    int32_t page_offset;
    uint16_t bytes_per_line;
  };
  const Case cases[] = {
      {"down the screen", 7, 150, 36, 0, 320},
      {"across the bank end", 300, 180, 60, 0, 320},
      {"across the sign of the row", 3, 0x7FF0, 40, -0x7FF0 * 320, 320},
      {"from a negative row into bank 0", 11, 0xFFF8, 20, 0, 320},
      {"no pitch", 9, 10, 30, 0, 0},
      {"a long column", 0, 0, 3000, -70000, 40},
  };
  for (const Case& c : cases) {
    struct Outcome {
      machine::Time end;
      std::vector<machine::Time> interrupts;
      std::vector<uint16_t> banks;
      std::vector<uint8_t> memory;
    } outcomes[3];
    for (int way = 0; way < 3; ++way) {
      machine::Machine pc;
      ResetVgaUnitState();
      InitVgaUnit();
      SetVideoMode(0x13);
      Vga.BankSwitchProc = &RecordBank;
      Vga.PageOffset = c.page_offset;
      Vga.BytesPerLine = c.bytes_per_line;
      g_interrupts.clear();
      g_bank_calls.clear();
      pc.SetVector(0x08, &StampingTimer);
      pc.Out8(0x43, 0x34);
      pc.Out8(0x40, 30);  // 30 counts: an interrupt every ~25 us, a few pixels apart
      pc.Out8(0x40, 0);
      pc.EnableInterrupts();
      std::vector<uint8_t> colours(c.count);
      for (uint32_t i = 0; i < c.count; ++i) colours[i] = static_cast<uint8_t>(i * 7 + 1);
      for (int repeat = 0; repeat < 5; ++repeat) {
        for (uint32_t i = 0; way < 2 && i < c.count; ++i) {
          if (way == 0) PutPixelStepByStep(c.x, static_cast<uint16_t>(c.y + i), colours[i]);
          if (way == 1) PutPixel(c.x, static_cast<uint16_t>(c.y + i), colours[i]);
        }
        if (way == 2) PutPixelColumn(c.x, c.y, colours.data(), c.count);
        pc.Spend(machine::MicrosecondsToUnits(13));  // shifts the next column against the interrupts
      }
      Outcome& o = outcomes[way];
      o.end = pc.now();
      o.interrupts = g_interrupts;
      o.banks = g_bank_calls;
      for (uint32_t off = 0; off < 0x10000; ++off) o.memory.push_back(PeekB(0xA000, static_cast<uint16_t>(off)));
    }
    EXPECT_GE(outcomes[0].interrupts.size(), 4u) << c.name;
    for (int way = 1; way < 3; ++way) {
      const char* what = way == 1 ? ", PutPixel" : ", PutPixelColumn";
      EXPECT_EQ(outcomes[way].end, outcomes[0].end) << c.name << what;
      EXPECT_EQ(outcomes[way].interrupts, outcomes[0].interrupts) << c.name << what;
      EXPECT_EQ(outcomes[way].banks, outcomes[0].banks) << c.name << what;
      EXPECT_TRUE(outcomes[way].memory == outcomes[0].memory) << c.name << what;
    }
  }
}

// An event due the moment a pixel's store is done runs before the store,
// as it does step by step, whichever way the pixel is plotted.
TEST(PutPixel, AnEventDueAsTheStoreEndsComesBeforeIt) {
  struct Look {
    uint8_t* byte;
    int seen = -1;
  };
  for (int way = 0; way < 3; ++way) {
    machine::Machine pc;
    ResetVgaUnitState();
    InitVgaUnit();
    SetVideoMode(0x13);
    const uint32_t linear = 0xA0000 + 5 * 320 + 5;
    const machine::Time store = pc.instruction_cost() * kPutPixelInstructions + pc.memory().Page(linear).write_cost;
    while (pc.scheduler().next() <= pc.now() + store) pc.BusyWaitUntil(pc.scheduler().next());
    Look look{pc.memory().Page(linear).direct + (linear & 0xFFF)};
    const machine::EventHook hook = pc.scheduler().Hook(
        machine::EventId::kHostPace, [](void* l, machine::Time) { static_cast<Look*>(l)->seen = *static_cast<Look*>(l)->byte; },
        &look);
    pc.scheduler().Schedule(machine::EventId::kHostPace, pc.now() + store);
    const uint8_t colour = 9;
    if (way == 0) PutPixelStepByStep(5, 5, colour);
    if (way == 1) PutPixel(5, 5, colour);
    if (way == 2) PutPixelColumn(5, 5, &colour, 1);
    EXPECT_EQ(look.seen, 0) << "way " << way;
    EXPECT_EQ(*look.byte, colour) << "way " << way;
  }
}

TEST(ModifyRegister, MaskedXorRule) {
  machine::Machine pc;
  test::IndexedRegisters crtc(pc, vga_port::kCrtcIndex);
  crtc.regs[0x11] = 0x8E;
  ModifyCrtcRegister(0x11, 0x00, 0x01);  // mask 0: value bits toggle
  EXPECT_EQ(crtc.regs[0x11], 0x8F);
  ModifyCrtcRegister(0x11, 0x00, 0x01);
  EXPECT_EQ(crtc.regs[0x11], 0x8E);
  ModifyCrtcRegister(0x11, 0xFF, 0x42);  // mask FF: plain write
  EXPECT_EQ(crtc.regs[0x11], 0x42);
  crtc.regs[0x17] = 0xA3;
  ModifyCrtcRegister(0x17, 0x48, 0x40);
  EXPECT_EQ(crtc.regs[0x17], 0xE3);
}

TEST(SetAttributePalette, WritesTheRegisterTwiceWithAndWithoutPaletteBit) {
  machine::Machine pc;
  test::PortRecorder rec(pc);
  SetAttributePalette(0x13, 0x07);
  std::vector<test::PortAccess> writes = rec.Writes();
  ASSERT_EQ(writes.size(), 4u);
  EXPECT_EQ(writes[0], test::Out8(0x3C0, 0x03));
  EXPECT_EQ(writes[1].port, 0x3C0);
  EXPECT_EQ(writes[2], test::Out8(0x3C0, 0x23));
  EXPECT_EQ(writes[3].port, 0x3C0);
  // With mask FF the data written is the value itself.
  EXPECT_EQ(writes[1].value, 0x07);
  EXPECT_EQ(writes[3].value, 0x07);
  // Each write sequence starts by resetting the flip-flop through 0x3DA.
  int status_reads = 0;
  for (const auto& a : rec.accesses) status_reads += !a.write && a.port == 0x3DA;
  EXPECT_EQ(status_reads, 2);
}

}  // namespace
