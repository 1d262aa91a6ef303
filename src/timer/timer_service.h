// The timer slot service: INT 8 multiplexing up to 15 periodic handlers on
// one-shot PIT intervals, with slot 0 chaining the BIOS clock.
#pragma once
#include <array>
#include <cstdint>

#include "platform/interrupts.h"

using SlotHandler = void (*)();

enum SlotKind : uint8_t { kChain = 1, kDeferred = 2, kImmediate = 3 };

struct TimerSlot {
  int32_t Count = 0;             // counts from the next interrupt until due; negative = overdue
  uint32_t Period = 0;           // 0 = slot free
  SlotHandler Handler = nullptr;
  uint8_t Busy = 0;
  uint8_t Kind = 0;
};

struct TimerServiceState {
  std::array<TimerSlot, 16> SlotTable{};
  uint8_t NextSlot = 0;
  uint8_t CurrentSlot = 0;
  uint8_t HighestSlot = 0;
  InterruptProc PreviousTimerHandler = nullptr;
};
inline TimerServiceState TimerService{};

inline void ResetTimerServiceState() { TimerService = TimerServiceState{}; }

constexpr int32_t MinTimerCount = 350;

void InitTimerUnit();
void InstallTimerService();
void UninstallTimerService();
uint8_t FindFreeTimerSlot();
void SetTimerSlot(uint8_t slot, uint8_t kind, uint32_t period, SlotHandler handler);
void ClearTimerSlot(uint8_t slot);
void SetPitCount(uint16_t count);
uint16_t ReadPitCount();
void ResetPitRate();
void TimerSlotInterrupt();
