// The part sequence as one table: each step's name (as it marks its start),
// its procedure, whether the screen is cleared after it, and how long it
// runs. PartSequence runs the table and the host's length of the show reads
// it, so the two cannot disagree.
#pragma once
#include <span>

#include "frame/sequence_length.h"

struct PartStep {
  const char* Name;
  void (*Run)();
  bool ClearAfter;  // false where the next part covers the whole screen
  SequenceLength Length;
};

// Step 1: the hidden part (in its own planar mode, mode 13h set again after
// it) or the caption.
const PartStep& FirstPartStep(bool hidden_part);
// Steps 2 to 18, in their order.
std::span<const PartStep> PartStepsAfterFirst();
