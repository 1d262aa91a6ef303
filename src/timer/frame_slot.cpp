#include "timer/frame_slot.h"

#include "frame/marker_tags.h"
#include "music/module.h"
#include "platform/marker.h"
#include "platform/interrupts.h"
#include "timer/pit_channel.h"
#include "timer/pit_ports.h"
#include "timer/timer_service.h"
#include "vga/palette.h"

namespace {

constexpr uint16_t kReadingsAgree = 2;  // PIT counts
constexpr uint16_t kFlashCeiling = 255;

// Returns when a retrace has begun and ended.
void WaitFrameEnd() {
  WaitRetraceBegin();
  WaitRetraceEnd();
}

}  // namespace

uint16_t MeasureFramePeriod() {
  DisableInterrupts();
  uint16_t first = 0;
  uint16_t second = 0;
  for (;;) {
    WaitFrameEnd();
    SetPitCount(0);  // counts down from 65536; interrupts stay enabled from here
    WaitFrameEnd();
    first = ReadPitCount();
    WaitFrameEnd();
    SetPitCount(0);
    WaitFrameEnd();
    second = ReadPitCount();
    // The readings agree when they are at most 2 apart either way round. A
    // timer interrupt that reprogrammed channel 0 meanwhile spoils one.
    const auto apart = static_cast<uint16_t>(first - second);
    const auto apart_reversed = static_cast<uint16_t>(second - first);
    if (apart <= kReadingsAgree || apart_reversed <= kReadingsAgree) break;
  }
  EnableInterrupts();
  return static_cast<uint16_t>(pit_port::kCounterSpan - second);
}

uint16_t SlotPeriodForFrame(uint16_t frame_period) {
  return static_cast<uint16_t>(frame_period - frame_period / 32);
}

uint16_t FrameSlotPeriod() { return SlotPeriodForFrame(MeasureFramePeriod()); }

void FrameSlotHandler() {
  // A retrace in progress is the one this slot came too late for.
  WaitRetrace();
  const uint16_t c = ReadPitCount();  // channel 0 has run on past zero since the interrupt
  TimerSlot& slot = TimerService.SlotTable[TimerService.CurrentSlot];
  // Next due one Period after the start of this retrace.
  slot.Count = static_cast<int32_t>(slot.Period + (pit_port::kCounterSpan - c));
  BeatFlash();
}

void BeatFlash() {
  // No module (missing or rejected file): no instruments to read, and
  // colour 0 keeps whatever the foreground gave it.
  if (!Module.Loaded || Module.ModuleHeader == nullptr) return;
  const uint16_t instruments = InsNum();
  if (instruments != 0 && Module.Instruments == nullptr) return;
  uint16_t sum = 0;
  for (uint16_t i = 1; i <= instruments && i != 0; ++i) {
    uint8_t& volume = InstrumentRecord(i)[s3m::kInsNoteOnVolume];
    sum = static_cast<uint16_t>(sum + volume);
    volume = 0;
  }
  if (sum > kFlashCeiling) sum = kFlashCeiling;
  const auto level = static_cast<uint8_t>(sum / 4);
  // The report tells the flash from the foreground's own writes of colour 0.
  MarkState(kFlashWriteMarker, 1);
  SetDacColour(0, level, level, level);
  MarkState(kFlashWriteMarker, 0);
}
