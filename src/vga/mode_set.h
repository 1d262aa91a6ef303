// The BIOS mode set with line-width bookkeeping.
#pragma once
#include <cstdint>

// BIOS mode set; BytesPerLine from the mode table (unchanged for a mode not
// in it); PageOffset cleared; CurrentBank untouched.
void SetVideoMode(uint8_t mode);
