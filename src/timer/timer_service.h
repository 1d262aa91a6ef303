// The timer slot service: INT 8 multiplexing up to 15 periodic handlers on
// one-shot PIT intervals, with slot 0 chaining the BIOS clock.
//
// All times are PIT input clock counts (1193182 a second); 65536 counts are
// one BIOS tick. At every interrupt the service works out which slot is due
// next and programs channel 0 as a one-shot (mode 0) for exactly the time
// until then, so there is no fast base rate and the BIOS clock keeps true
// time.
#pragma once
#include <array>
#include <cstdint>

#include "platform/interrupts.h"

using SlotHandler = void (*)();

// How a slot is served. SetTimerSlot refuses every other value.
enum SlotKind : uint8_t {
  kChain = 1,      // the previous INT 8 handler, called after the EOI (slot 0 only)
  kDeferred = 2,   // the handler, after the EOI, with interrupts enabled
  kImmediate = 3,  // the handler, before scheduling and before the EOI
};

constexpr uint8_t kTimerSlots = 16;
constexpr uint8_t kBiosClockSlot = 0;
constexpr uint32_t kBiosClockPeriod = machine::kPitCountsPerBiosTick;
constexpr int32_t MinTimerCount = 350;        // the smallest count ever programmed (293 us)
constexpr uint8_t kTimerVector = 0x08;

struct TimerSlot {
  int32_t Count = 0;             // counts from the next interrupt until due; negative = overdue
  uint32_t Period = 0;           // 0 = slot free
  SlotHandler Handler = nullptr;
  uint8_t Busy = 0;              // 1 while the slot is being served
  uint8_t Kind = 0;
};

// What the service has done, for the run report.
struct TimerServiceStats {
  std::array<uint64_t, kTimerSlots> Interrupts{};  // interrupts that served each slot
  uint64_t BusyRetries = 0;                        // interrupts that found their slot busy
};

struct TimerServiceState {
  std::array<TimerSlot, kTimerSlots> SlotTable{};
  uint8_t NextSlot = 0;
  uint8_t CurrentSlot = 0;
  uint8_t HighestSlot = 0;
  InterruptProc PreviousTimerHandler = nullptr;
  // The time of one PIT port access, in 1/1024 count, measured at
  // installation: the interrupt works out from it on which clock edge the
  // count it writes starts, so that reprogramming loses no time.
  uint32_t PortAccessTime = 0;
  TimerServiceStats Stats{};
};
inline TimerServiceState TimerService{};

inline void ResetTimerServiceState() { TimerService = TimerServiceState{}; }

// Program start: channel 0 back to the BIOS rate.
void InitTimerUnit();
// Hooks INT 8 with slot 0 chaining the previous handler; registers
// UninstallTimerService with the exit chain.
void InstallTimerService();
// Clears slots 1..15, puts the PIT back to the BIOS rate and restores INT 8.
void UninstallTimerService();
// The lowest slot 1..15 whose Period is 0, or 0 when all are armed.
uint8_t FindFreeTimerSlot();
// Arms a client slot (1..15), due at once. A slot outside 1..15 or a kind
// other than kChain, kDeferred, kImmediate is refused: nothing changes.
void SetTimerSlot(uint8_t slot, uint8_t kind, uint32_t period, SlotHandler handler);
// Disarms a client slot (1..15) and lowers HighestSlot past free slots.
void ClearTimerSlot(uint8_t slot);

// The INT 8 routine.
void TimerSlotInterrupt();
