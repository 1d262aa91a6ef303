#include "frame/sequence_length.h"

#include "frame/main_block.h"

namespace {

constexpr uint32_t kBitmapZoomStepMs = 150;
constexpr uint32_t kWaveCycleMs = 2 * 120;  // two patterns a cycle
constexpr uint32_t kBitmapWaveCycles = 25;

constexpr SequenceLength Ticks(uint32_t ticks) { return {ticks, 0, 0}; }
constexpr SequenceLength Delays(uint32_t ms) { return {0, ms, 0}; }
constexpr SequenceLength BitmapPart(uint32_t zoom_steps) {
  return Delays(zoom_steps * kBitmapZoomStepMs + kBitmapWaveCycles * kWaveCycleMs);
}

constexpr PartLength kHiddenPart{"HiddenPart", {0, 0, 2096}};
constexpr PartLength kCaptionPart{"CaptionPart", BitmapPart(11)};

// Steps 2 to 18 of PartSequence.
constexpr PartLength kAfterFirstPart[] = {
    {"TitlePart", BitmapPart(9)},
    {"CreditsPart", Ticks(73)},
    {"NoisePart", Ticks(50)},
    {"ColumnsPart", Ticks(50)},
    {"DotWarpPart", Ticks(100)},
    {"BitPatternPart", Ticks(100)},
    {"ScaledHyperbolaPart", Ticks(50)},
    {"SlantPart", Ticks(50)},
    {"NoiseZoomPart", Ticks(50)},
    {"NoiseWavePart", Delays(26 * kWaveCycleMs)},
    {"PlaidPart", Ticks(50)},
    {"BlockWavePart", Ticks(50)},
    {"HyperbolaPart", Ticks(50)},
    {"RollingBarsPart", Ticks(50)},
    {"GreetingsPart", Ticks(389)},
    {"FirePart", Ticks(380)},
    {"CrossPart", Delays(51 * kWaveCycleMs)},
};

}  // namespace

std::vector<PartLength> PartSequenceLengths(std::string_view first_word, std::string_view second_word) {
  const bool hidden = first_word == kHiddenPartOption && second_word == kHiddenPartWord;
  std::vector<PartLength> parts{hidden ? kHiddenPart : kCaptionPart};
  parts.insert(parts.end(), std::begin(kAfterFirstPart), std::end(kAfterFirstPart));
  return parts;
}

SequenceLength PartSequenceLength(std::string_view first_word, std::string_view second_word) {
  SequenceLength sum;
  for (const PartLength& part : PartSequenceLengths(first_word, second_word)) {
    sum.Ticks += part.Length.Ticks;
    sum.DelayMs += part.Length.DelayMs;
    sum.RetraceFrames += part.Length.RetraceFrames;
  }
  return sum;
}
