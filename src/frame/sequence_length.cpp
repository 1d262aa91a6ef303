/*
 * Lists and adds up the table's lengths without running a part, choosing the first step by the
 * test ReadCommandLine uses.
 */
#include "frame/sequence_length.h"

#include "frame/main_block.h"
#include "frame/part_table.h"

std::vector<PartLength> PartSequenceLengths(std::string_view first_word, std::string_view second_word) {
  const PartStep& first = FirstPartStep(ChoosesHiddenPart(first_word, second_word));
  std::vector<PartLength> parts{{first.Name, first.Length}};
  for (const PartStep& step : PartStepsAfterFirst()) parts.push_back({step.Name, step.Length});
  return parts;
}

SequenceLength PartSequenceLength(std::string_view first_word, std::string_view second_word) {
  SequenceLength sum;
  for (const PartLength& part : PartSequenceLengths(first_word, second_word)) {
    // Each unit is summed apart: parts of 73 and 389 ticks give 462 ticks and add no delay.
    sum.Ticks += part.Length.Ticks;
    sum.DelayMs += part.Length.DelayMs;
    sum.RetraceFrames += part.Length.RetraceFrames;
  }
  return sum;
}
