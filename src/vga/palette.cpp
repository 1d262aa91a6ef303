#include "vga/palette.h"

#include "platform/interrupts.h"
#include "platform/ports.h"
#include "vga/registers.h"

void SetDacColour(uint8_t colour, uint8_t red, uint8_t green, uint8_t blue) {
  // The DAC write index is one register shared with the timer interrupt's
  // beat flash: no interrupt may fall between the index and its data.
  const bool was_enabled = SaveAndDisableInterrupts();
  OutPortB(vga_port::kDacWriteIndex, colour);
  OutPortB(vga_port::kDacData, red);
  OutPortB(vga_port::kDacData, green);
  OutPortB(vga_port::kDacData, blue);
  RestoreInterrupts(was_enabled);
}

namespace {
bool InRetrace() { return (InPortB(vga_port::kInputStatus1) & vga_port::kVerticalRetrace) != 0; }
}  // namespace

void WaitRetraceEnd() {
  while (InRetrace()) {
  }
}

void WaitRetraceBegin() {
  while (!InRetrace()) {
  }
}

void WaitRetrace() {
  WaitRetraceEnd();
  WaitRetraceBegin();
}
