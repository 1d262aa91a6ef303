#include "vga/put_pixel.h"

void InitVgaUnit() {
  Vga.BankSwitchProc = &NoBankSwitch;
  Vga.FrameSegment = kGraphicsWindowSegment;
}
