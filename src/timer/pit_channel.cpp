#include "timer/pit_channel.h"

#include "platform/interrupts.h"
#include "platform/ports.h"
#include "timer/pit_ports.h"

namespace {

// The access time is a whole number of 1/1024 counts; over 4096 accesses
// the PIT's whole counts measure it to a quarter of that, so the rounded
// figure is exact.
constexpr uint32_t kCalibrationAccesses = 4096;
constexpr uint32_t kCountFraction = 1024;  // times in 1/1024 count

}  // namespace

void ResetPitRate() {
  OutPortB(pit_port::kControl, pit_port::kSquareWaveLowHigh);
  WriteChannel0Count(0);
}

void SetPitCount(uint16_t count) {
  DisableInterrupts();
  OutPortB(pit_port::kControl, pit_port::kOneShotLowHigh);
  WriteChannel0Count(count);
  EnableInterrupts();
}

uint16_t ReadPitCount() {
  DisableInterrupts();
  const uint16_t counter = LatchChannel0();
  EnableInterrupts();
  return counter;
}

uint32_t MeasurePortAccessTime() {
  const bool was_enabled = SaveAndDisableInterrupts();
  OutPortB(pit_port::kControl, pit_port::kOneShotLowHigh);
  WriteChannel0Count(0);  // counting down from 65536, no interrupt for a tick
  const uint16_t before = LatchChannel0();
  // Reads of the control port do nothing but take a bus cycle, as the
  // reprogramming's own accesses do.
  for (uint32_t i = 3; i < kCalibrationAccesses; ++i) InPortB(pit_port::kControl);
  const uint16_t after = LatchChannel0();
  RestoreInterrupts(was_enabled);
  // From one latch to the next: the two counter reads, the control reads
  // and the second latch command.
  const auto spent = static_cast<uint16_t>(before - after);
  return (spent * kCountFraction + kCalibrationAccesses / 2) / kCalibrationAccesses;
}
