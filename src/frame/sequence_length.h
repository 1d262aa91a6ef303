// How long the part sequence runs, known before it starts: every part ends
// after a fixed number of BIOS ticks, fixed delays or retrace frames. The
// host uses it for the progress bar; the program itself never asks.
#pragma once
#include <cstdint>
#include <string_view>

struct SequenceLength {
  uint32_t Ticks = 0;          // of TickCount, 65536 PIT counts each
  uint32_t DelayMs = 0;        // of DelayMs busy waits
  uint32_t RetraceFrames = 0;  // frames locked to the retrace (the hidden part's planar mode)
};

// The sequence for a command line whose first two words are given (code page
// 437), as ReadCommandLine reads them. Drawing time between the waits is not
// counted: the real run lasts a little longer (about 1% on the 486).
SequenceLength PartSequenceLength(std::string_view first_word, std::string_view second_word);
