// Per-voice pitch, pan, volume, start and volume ramps.
#include <algorithm>

#include "gus/gf1_registers.h"
#include "gus/gus_voices.h"
#include "platform/interrupts.h"

namespace {

constexpr uint16_t kCardVoices = 32;  // voice limit of every operation but RampVolumeTo

bool Ignored(uint16_t voice, uint16_t limit) { return GusCard.GusBase == 0 || voice >= limit; }

// A card address of 8-bit samples as a high/low register pair: address bits
// 19-7 in the high word, bits 6-0 above a zero 9-bit fraction in the low word.
void WriteAddress(uint8_t high_reg, uint8_t low_reg, uint32_t address) {
  GusWrite16(high_reg, static_cast<uint16_t>((address >> 7) & 0x1FFF));
  GusWrite16(low_reg, static_cast<uint16_t>((address & 0x7F) << 9));
}

// The volume control register is rewritten after the settle delay, as the
// chip may change it meanwhile.
void StartRamp(uint8_t direction) {
  GusWrite8(gf1_reg::kVolumeControl, direction);
  GusDelay();
  GusWrite8(gf1_reg::kVolumeControl, direction);
}

}  // namespace

void SetVoiceFrequency(uint8_t voice, uint16_t frequency) {
  if (Ignored(voice, kCardVoices)) return;
  DisableInterrupts();
  GusSelectVoice(voice);
  GusWrite16(gf1_reg::kFrequency, frequency);
  EnableInterrupts();
}

void SetVoicePan(uint8_t voice, uint8_t pan) {
  if (Ignored(voice, kCardVoices)) return;
  DisableInterrupts();
  GusSelectVoice(voice);
  GusWrite8(gf1_reg::kPan, pan);
  EnableInterrupts();
}

void SetVoiceVolume(uint8_t voice, uint16_t volume) {
  if (Ignored(voice, kCardVoices)) return;
  DisableInterrupts();
  GusSelectVoice(voice);
  GusWrite8(gf1_reg::kVolumeControl, kStopRamp);
  GusWrite16(gf1_reg::kCurrentVolume, volume);
  EnableInterrupts();
}

// Without a card a voice reads as silent, so fading voices count as faded out.
uint16_t GetVoiceVolume(uint8_t voice) {
  if (Ignored(voice, kCardVoices)) return 0;
  DisableInterrupts();
  GusSelectVoice(voice);
  const uint16_t volume = GusRead16(gf1_reg::kCurrentVolume);
  EnableInterrupts();
  return volume;
}

// Without a card no voice ever stops by itself.
bool VoiceStopped(uint8_t voice) {
  if (Ignored(voice, kCardVoices)) return false;
  GusSelectVoice(voice);
  return (GusRead8(gf1_reg::kVoiceControl) & kVoiceStopped) != 0;
}

void StartVoice(uint16_t voice, uint8_t mode, uint32_t current, uint32_t start, uint32_t end) {
  if (Ignored(voice, kCardVoices)) return;
  const uint8_t run = static_cast<uint8_t>(mode & ~kVoiceStopped);
  DisableInterrupts();
  GusSelectVoice(static_cast<uint8_t>(voice));
  GusWrite8(gf1_reg::kVoiceControl, kStopVoice);
  WriteAddress(gf1_reg::kCurrentHigh, gf1_reg::kCurrentLow, current);
  WriteAddress(gf1_reg::kStartHigh, gf1_reg::kStartLow, start);
  WriteAddress(gf1_reg::kEndHigh, gf1_reg::kEndLow, end);
  GusWrite8(gf1_reg::kVoiceControl, run);
  GusDelay();
  // Once more after the delay: the position may have moved while the voice
  // control write settled.
  WriteAddress(gf1_reg::kCurrentHigh, gf1_reg::kCurrentLow, current);
  GusWrite8(gf1_reg::kVoiceControl, run);
  EnableInterrupts();
}

void RampVolume(uint16_t voice, uint8_t from, uint8_t to, uint8_t rate) {
  if (Ignored(voice, kCardVoices)) return;
  GusSelectVoice(static_cast<uint8_t>(voice));
  GusWrite8(gf1_reg::kVolumeControl, kStopRamp);
  GusWrite16(gf1_reg::kCurrentVolume, static_cast<uint16_t>(from << 8));
  GusWrite8(gf1_reg::kRampRate, rate);
  uint8_t direction = 0;
  if (to > from) {
    GusWrite8(gf1_reg::kRampEnd, to);
    GusWrite8(gf1_reg::kRampStart, from);
  } else {
    direction = kRampDown;
    GusWrite8(gf1_reg::kRampEnd, from);
    GusWrite8(gf1_reg::kRampStart, to);
  }
  StartRamp(direction);
}

// Ramps on from the present level; the bound on the far side stays wide open.
void RampVolumeTo(uint8_t voice, uint8_t volume_index, uint8_t rate) {
  if (Ignored(voice, kPlayerVoices)) return;
  const uint16_t present = GetVoiceVolume(voice);
  // An index past the table plays at full volume rather than reading beyond it.
  const uint16_t target = VolumeTable[std::min<size_t>(volume_index, VolumeTable.size() - 1)];
  const uint8_t target_bound = static_cast<uint8_t>(target >> 8);
  GusSelectVoice(voice);
  GusWrite8(gf1_reg::kVolumeControl, kStopRamp);
  GusWrite8(gf1_reg::kRampRate, rate);
  uint8_t direction = 0;
  if (target < present) {
    GusWrite8(gf1_reg::kRampEnd, kRampCeiling);
    GusWrite8(gf1_reg::kRampStart, target_bound);
    direction = kRampDown;
  } else {
    GusWrite8(gf1_reg::kRampEnd, target_bound);
    GusWrite8(gf1_reg::kRampStart, 0);
  }
  StartRamp(direction);
}

// Down to 0x1000, the level of VolumeTable entry 0, where the voice stays.
void FadeVoice(uint8_t voice, uint8_t rate) {
  if (Ignored(voice, kCardVoices)) return;
  GusSelectVoice(voice);
  GusWrite8(gf1_reg::kVolumeControl, kStopRamp);
  GusWrite8(gf1_reg::kRampRate, rate);
  GusWrite8(gf1_reg::kRampEnd, kRampCeiling);
  GusWrite8(gf1_reg::kRampStart, kSilentBound);
  StartRamp(kRampDown);
}
