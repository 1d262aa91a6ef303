#include "frame/sequence_length.h"

#include "frame/main_block.h"
#include "parts/dot_grid_parts.h"
#include "parts/fire_part.h"
#include "parts/formula_parts.h"

namespace {

constexpr uint32_t kWaveCycleMs = 2 * kWaveDelayMs;  // two patterns a cycle

constexpr SequenceLength Ticks(uint32_t ticks) { return {ticks, 0, 0}; }
constexpr SequenceLength Delays(uint32_t ms) { return {0, ms, 0}; }
constexpr SequenceLength BitmapPart(uint32_t zoom_steps) {
  return Delays(zoom_steps * kZoomDelayMs + kBitmapWaveCycles * kWaveCycleMs);
}

constexpr PartLength kHiddenPart{"HiddenPart", {0, 0, 2096}};
constexpr PartLength kCaptionPart{"CaptionPart", BitmapPart(kCaptionZoomSteps)};

// Steps 2 to 18 of PartSequence.
constexpr PartLength kAfterFirstPart[] = {
    {"TitlePart", BitmapPart(kTitleZoomSteps)},
    {"CreditsPart", Ticks(73)},
    {"NoisePart", Ticks(kFormulaPartTicks)},
    {"ColumnsPart", Ticks(kFormulaPartTicks)},
    {"DotWarpPart", Ticks(kDotWarpTicks)},
    {"BitPatternPart", Ticks(kBitPatternTicks)},
    {"ScaledHyperbolaPart", Ticks(kFormulaPartTicks)},
    {"SlantPart", Ticks(kFormulaPartTicks)},
    {"NoiseZoomPart", Ticks(kNoiseZoomTicks)},
    {"NoiseWavePart", Delays(kNoiseWaveCycles * kWaveCycleMs)},
    {"PlaidPart", Ticks(kFormulaPartTicks)},
    {"BlockWavePart", Ticks(kFormulaPartTicks)},
    {"HyperbolaPart", Ticks(kFormulaPartTicks)},
    {"RollingBarsPart", Ticks(kFormulaPartTicks)},
    {"GreetingsPart", Ticks(389)},
    {"FirePart", Ticks(kFireTicks)},
    {"CrossPart", Delays(kCrossWaveCycles * kWaveCycleMs)},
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
