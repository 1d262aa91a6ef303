// Ports and event slots are held by owned claims and hooks: a device's
// ports and its event end with the object that holds them, a moved one
// goes on working, and nothing a later owner took is given away.
#include <gtest/gtest.h>

#include <optional>

#include "machine/io_bus.h"
#include "machine/scheduler.h"

namespace {

class Constant final : public machine::PortDevice {
 public:
  explicit Constant(uint8_t value) : value_(value) {}
  uint8_t In8(uint16_t /*port*/) override { return value_; }
  void Out8(uint16_t /*port*/, uint8_t /*value*/) override {}

 private:
  uint8_t value_;
};

uint8_t Read(const machine::IoBus& bus, uint16_t port) {
  const machine::IoBus::Entry& e = bus.At(port);
  return e.device ? e.device->In8(port) : 0xFF;
}

TEST(PortClaim, PortsAnswerWhileTheClaimLivesAndAMoveKeepsThem) {
  machine::IoBus bus;
  bus.SetEmptyCost(7);
  Constant a(0xA1), b(0xB2);
  std::optional<machine::PortClaim> held;
  {
    machine::PortClaim claim = bus.Claim(0x40, 4, &a, 3);
    EXPECT_EQ(Read(bus, 0x43), 0xA1);
    EXPECT_EQ(bus.At(0x43).cost, 3u);
    held = std::move(claim);
  }
  EXPECT_EQ(Read(bus, 0x40), 0xA1) << "the moved-from claim gave nothing back";
  // b takes 0x42..0x45 over; a's end leaves b's ports with b.
  machine::PortClaim other = bus.Claim(0x42, 4, &b, 5);
  held.reset();
  EXPECT_EQ(Read(bus, 0x40), 0xFF);
  EXPECT_EQ(bus.At(0x41).cost, 7u) << "an empty port costs the bus's empty cost again";
  EXPECT_EQ(Read(bus, 0x42), 0xB2);
  EXPECT_EQ(Read(bus, 0x45), 0xB2);
  other.Release();
  other.Release();  // a second release does nothing
  EXPECT_EQ(Read(bus, 0x45), 0xFF);
}

TEST(EventHook, TheEventRunsWhileTheHookLivesAndEndsWithIt) {
  machine::Scheduler s;
  int fired = 0;
  auto count = [](void* n, machine::Time) { ++*static_cast<int*>(n); };
  {
    machine::EventHook hook = s.Hook(machine::EventId::kGf1Mix, count, &fired);
    s.Schedule(machine::EventId::kGf1Mix, 10);
    s.RunDue(10);
    EXPECT_EQ(fired, 1);
    s.Schedule(machine::EventId::kGf1Mix, 20);
    machine::EventHook moved = std::move(hook);
    s.RunDue(20);
    EXPECT_EQ(fired, 2) << "a moved hook keeps the handler";
    s.Schedule(machine::EventId::kGf1Mix, 30);
  }
  EXPECT_EQ(s.DueTime(machine::EventId::kGf1Mix), machine::kNever) << "the hook's end cancels the armed event";
  EXPECT_EQ(s.next(), machine::kNever);
  s.Schedule(machine::EventId::kGf1Mix, 40);
  s.RunDue(40);
  EXPECT_EQ(fired, 2) << "no handler after the hook's end";
}

TEST(EventHook, ALaterHookTakesTheSlotOverAndTheEarlierOnesEndLeavesIt) {
  machine::Scheduler s;
  int first = 0, second = 0;
  auto count = [](void* n, machine::Time) { ++*static_cast<int*>(n); };
  std::optional<machine::EventHook> earlier(s.Hook(machine::EventId::kHostPace, count, &first));
  machine::EventHook later = s.Hook(machine::EventId::kHostPace, count, &second);
  s.Schedule(machine::EventId::kHostPace, 5);
  earlier.reset();
  EXPECT_EQ(s.DueTime(machine::EventId::kHostPace), 5u) << "the later hook's event stays armed";
  s.RunDue(5);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

}  // namespace
