/*
 * Holds the running order of the show as constant data. Each row ties a part's procedure to its
 * length in BIOS ticks, delay milliseconds or retrace frames. The caller picks the first step from
 * two; the rest follow in array order.
 */
#include "frame/part_table.h"

#include "hidden/hidden_part.h"
#include "parts/dot_grid_parts.h"
#include "parts/fire_part.h"
#include "parts/formula_parts.h"
#include "parts/text_parts.h"
#include "vga/mode_set.h"

namespace {

constexpr uint32_t kWaveCycleMs = 2 * kWaveDelayMs;  // two patterns a cycle

constexpr SequenceLength Ticks(uint32_t ticks) { return {ticks, 0, 0}; }
constexpr SequenceLength Delays(uint32_t ms) { return {0, ms, 0}; }
// The zoom steps and the wave cycles follow each other, so their times add up; each cycle counts
// two wave delays.
constexpr SequenceLength BitmapPart(uint32_t zoom_steps) {
  return Delays(zoom_steps * kZoomDelayMs + kBitmapWaveCycles * kWaveCycleMs);
}

// Mode 13h has to be back before this returns, because RunPart then clears the screen with
// ClearScreen13, which fills that mode's linear memory.
void HiddenPartThenMode13() {
  HiddenPart();
  SetVideoMode(0x13);
}

constexpr PartStep kHiddenStep{"HiddenPart", &HiddenPartThenMode13, true, {0, 0, 2096}};
constexpr PartStep kCaptionStep{"CaptionPart", &CaptionPart, true, BitmapPart(kCaptionZoomSteps)};

// A row with false leaves its picture for the next part to draw over, so after moving or inserting
// a row, check the flag of the row before it.
constexpr PartStep kAfterFirstPart[] = {
    {"TitlePart", &TitlePart, true, BitmapPart(kTitleZoomSteps)},
    {"CreditsPart", &CreditsPart, true, Ticks(73)},
    {"NoisePart", &NoisePart, true, Ticks(kFormulaPartTicks)},
    {"ColumnsPart", &ColumnsPart, true, Ticks(kFormulaPartTicks)},
    {"DotWarpPart", &DotWarpPart, true, Ticks(kDotWarpTicks)},
    {"BitPatternPart", &BitPatternPart, true, Ticks(kBitPatternTicks)},
    {"ScaledHyperbolaPart", &ScaledHyperbolaPart, false, Ticks(kFormulaPartTicks)},  // SlantPart covers it
    {"SlantPart", &SlantPart, true, Ticks(kFormulaPartTicks)},
    {"NoiseZoomPart", &NoiseZoomPart, true, Ticks(kNoiseZoomTicks)},
    {"NoiseWavePart", &NoiseWavePart, true, Delays(kNoiseWaveCycles * kWaveCycleMs)},
    {"PlaidPart", &PlaidPart, true, Ticks(kFormulaPartTicks)},
    {"BlockWavePart", &BlockWavePart, true, Ticks(kFormulaPartTicks)},
    {"HyperbolaPart", &HyperbolaPart, false, Ticks(kFormulaPartTicks)},  // RollingBarsPart covers it
    {"RollingBarsPart", &RollingBarsPart, true, Ticks(kFormulaPartTicks)},
    {"GreetingsPart", &GreetingsPart, true, Ticks(389)},
    {"FirePart", &FirePart, true, Ticks(kFireTicks)},
    {"CrossPart", &CrossPart, false, Delays(kCrossWaveCycles * kWaveCycleMs)},  // text mode follows
};

}  // namespace

const PartStep& FirstPartStep(bool hidden_part) { return hidden_part ? kHiddenStep : kCaptionStep; }

std::span<const PartStep> PartStepsAfterFirst() { return kAfterFirstPart; }
