// Wait loops (a status port polled for a bit, a word of memory polled for a
// change) against the same loops read by read: the same value returned at
// the same clock, interrupts at the same moments and the same reads seen by
// a port listener, with the beam composing or not and a fast timer
// interrupting the waits or not.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "machine/machine.h"

namespace {

using machine::Machine;
using machine::Time;

std::vector<Time> g_interrupts;
machine::InterruptHandler g_bios_timer = nullptr;

// Stamps the time, then lets the BIOS count its tick (which sends the EOI).
void StampingTimer() {
  g_interrupts.push_back(Machine::Current().now());
  g_bios_timer();
}

class ReadRecorder final : public machine::PortListener {
 public:
  void OnPortWrite(Time, uint16_t, uint16_t, int) override {}
  void OnPortRead(Time when, uint16_t port, uint16_t value, int width) override {
    reads.emplace_back(when, port, value, width);
  }
  std::vector<std::tuple<Time, uint16_t, uint16_t, int>> reads;
};

class ComposingSink final : public machine::FrameSink {
 public:
  void OnFrame(const machine::Frame&) override {}
};

struct WaitCase {
  const char* name;
  bool timer;      // a timer interrupt about every 84 us
  bool composing;  // beam events at every row
  bool listener;
};

struct Outcome {
  std::vector<std::tuple<Time, uint16_t>> returns;  // each wait's clock and value
  std::vector<Time> interrupts;
  std::vector<std::tuple<Time, uint16_t, uint16_t, int>> reads;
};

constexpr uint16_t kStatus = 0x3DA;
constexpr uint8_t kRetrace = 0x08;
constexpr uint8_t kDisplayOff = 0x01;

Outcome Wait(const WaitCase& c, bool as_wait) {
  Machine pc;
  ComposingSink sink;
  if (c.composing) pc.vga().SetFrameSink(&sink);
  ReadRecorder recorder;
  if (c.listener) pc.SetListener(&recorder);
  g_interrupts.clear();
  if (c.timer) {
    g_bios_timer = pc.GetVector(0x08);
    pc.SetVector(0x08, &StampingTimer);
    pc.Out8(0x43, 0x34);
    pc.Out8(0x40, 100);  // 100 counts
    pc.Out8(0x40, 0);
  }
  pc.EnableInterrupts();
  Outcome o;
  auto port_wait = [&](uint8_t mask, uint8_t want) {
    uint8_t v;
    if (as_wait) {
      v = pc.In8Until(kStatus, mask, want);
    } else {
      do {
        v = pc.In8(kStatus);
      } while ((v & mask) != want);
    }
    o.returns.emplace_back(pc.now(), v);
  };
  auto word_wait = [&](uint16_t value) {
    uint16_t v;
    if (as_wait) {
      v = pc.ReadFar16While(0x40, 0x6C, value);
    } else {
      do {
        v = pc.ReadFar16(0x40, 0x6C);
      } while (v == value);
    }
    o.returns.emplace_back(pc.now(), v);
  };
  for (int round = 0; round < 30; ++round) {
    port_wait(kRetrace, kRetrace);  // the start of a retrace
    port_wait(kRetrace, 0);         // its end
    port_wait(kDisplayOff, 0);      // a line's display time: edges far closer together
    port_wait(kDisplayOff, kDisplayOff);
    port_wait(kRetrace, 0);  // outside a retrace already: one read
    pc.Spend(machine::MicrosecondsToUnits(37 + round));  // work between the waits shifts the next one
    if (c.timer && round % 10 == 0) {
      const uint16_t ticks = pc.ReadFar16(0x40, 0x6C);
      word_wait(ticks);                                  // the next tick
      word_wait(static_cast<uint16_t>(ticks + 0x100));  // not the count: one read
    }
  }
  o.interrupts = g_interrupts;
  o.reads = recorder.reads;
  return o;
}

TEST(WaitLoops, EqualTheSameReadsOneByOne) {
  const WaitCase cases[] = {
      {"quiet machine", false, false, false},
      {"timer interrupts", true, false, false},
      {"timer interrupts, beam composing", true, true, false},
      {"timer interrupts, port listener", true, false, true},
      {"beam composing, port listener", false, true, true},
  };
  for (const WaitCase& c : cases) {
    const Outcome one_by_one = Wait(c, false);
    const Outcome wait = Wait(c, true);
    if (c.timer) {
      EXPECT_GT(one_by_one.interrupts.size(), 1000u) << c.name << ": the waits should be interrupted";
    }
    if (c.listener) {
      EXPECT_GT(one_by_one.reads.size(), 10000u) << c.name;
    }
    EXPECT_TRUE(wait.returns == one_by_one.returns) << c.name;
    EXPECT_TRUE(wait.interrupts == one_by_one.interrupts) << c.name;
    EXPECT_TRUE(wait.reads == one_by_one.reads) << c.name;
  }
}

}  // namespace
