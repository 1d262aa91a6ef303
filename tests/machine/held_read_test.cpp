// The bus answers a status port's reads itself between two beam edges:
// every read gives what the card would give, and a write to the attribute
// port still has the next status read reset the flip-flop.
#include <gtest/gtest.h>

#include "machine/machine.h"

namespace {

TEST(HeldStatusRead, EveryPollReadsWhatTheCardGives) {
  machine::Machine pc;
  int changes = 0;
  uint8_t last = 0;
  for (int i = 0; i < 200000; ++i) {
    const uint8_t v = pc.In8(0x3DA);  // through the bus, held or not
    ASSERT_EQ(v, pc.vga().In8(0x3DA)) << "poll " << i;  // the card itself, at the same time
    changes += i > 0 && v != last;
    last = v;
  }
  EXPECT_GT(changes, 20);  // the polls crossed many edges of bit 0 and bit 3
}

TEST(HeldStatusRead, AStatusReadAfterAnAttributeWriteResetsTheFlipFlop) {
  machine::Machine pc;
  pc.In8(0x3DA);
  pc.Out8(0x3C0, 0x31);  // index 0x11 (overscan), palette access off: data next
  pc.In8(0x3DA);         // back to the index
  pc.Out8(0x3C0, 0x32);  // so this is an index again, not the overscan colour
  EXPECT_EQ(pc.In8(0x3C0), 0x32);
  pc.Out8(0x3C0, 0x05);  // the data of index 0x12
  pc.In8(0x3DA);
  pc.In8(0x3DA);  // held: the flip-flop stays at the index
  pc.Out8(0x3C0, 0x31);
  EXPECT_EQ(pc.In8(0x3C0), 0x31);
}

}  // namespace
