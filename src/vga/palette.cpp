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

// Each is the loop `while InRetrace do ;` (or its opposite) on input
// status 1, read after read.
void WaitRetraceEnd() { InPortBUntil(vga_port::kInputStatus1, vga_port::kVerticalRetrace, 0); }

void WaitRetraceBegin() {
  InPortBUntil(vga_port::kInputStatus1, vga_port::kVerticalRetrace, vga_port::kVerticalRetrace);
}

void WaitRetrace() {
  WaitRetraceEnd();
  WaitRetraceBegin();
}
