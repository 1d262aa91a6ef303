#include "frame/sequence_length.h"

#include "frame/main_block.h"

namespace {

// Each part's wait, in the order of PartSequence.
constexpr uint32_t kBitmapZoomStepMs = 150;
constexpr uint32_t kWaveCycleMs = 2 * 120;  // two patterns a cycle
constexpr uint32_t kBitmapWaveCycles = 25;

constexpr uint32_t kCaptionMs = 11 * kBitmapZoomStepMs + kBitmapWaveCycles * kWaveCycleMs;
constexpr uint32_t kTitleMs = 9 * kBitmapZoomStepMs + kBitmapWaveCycles * kWaveCycleMs;
constexpr uint32_t kNoiseWaveMs = 26 * kWaveCycleMs;
constexpr uint32_t kCrossMs = 51 * kWaveCycleMs;
constexpr uint32_t kHiddenPartFrames = 2096;

// Credits, noise, columns, dot warp, bit pattern, scaled hyperbola, slant,
// noise zoom, plaid, block wave, hyperbola, rolling bars, greetings, fire.
constexpr uint32_t kTickParts = 73 + 50 + 50 + 100 + 100 + 50 + 50 + 50 + 50 + 50 + 50 + 50 + 389 + 380;

}  // namespace

SequenceLength PartSequenceLength(std::string_view first_word, std::string_view second_word) {
  const bool hidden = first_word == kHiddenPartOption && second_word == kHiddenPartWord;
  SequenceLength length;
  length.Ticks = kTickParts;
  length.DelayMs = (hidden ? 0 : kCaptionMs) + kTitleMs + kNoiseWaveMs + kCrossMs;
  length.RetraceFrames = hidden ? kHiddenPartFrames : 0;
  return length;
}
