// How long the part sequence runs, known before it starts: every part ends
// after a fixed number of BIOS ticks, fixed delays or retrace frames. The
// host uses it for the progress bar; the program itself never asks.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

struct SequenceLength {
  uint32_t Ticks = 0;          // of TickCount, 65536 PIT counts each
  uint32_t DelayMs = 0;        // of DelayMs busy waits
  uint32_t RetraceFrames = 0;  // frames locked to the retrace (the hidden part's planar mode)
};

struct PartLength {
  const char* Name;  // as the part marks its start
  SequenceLength Length;
};

// The parts PartSequence runs for a command line whose first two words are
// given (code page 437), as ReadCommandLine reads them, in their order.
// Drawing time between the waits is not counted: a part runs a little
// longer (up to a quarter of a second on the 486).
std::vector<PartLength> PartSequenceLengths(std::string_view first_word, std::string_view second_word);
// Their sum.
SequenceLength PartSequenceLength(std::string_view first_word, std::string_view second_word);
