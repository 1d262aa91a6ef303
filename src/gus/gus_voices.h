// GF1 voice control and the allocation of the player's 18 voices.
#pragma once
#include <array>
#include <cstdint>

constexpr uint8_t kNoVoice = 32;  // the voice number of a channel without a voice
constexpr uint8_t kPlayerVoices = 18;

struct GusVoiceState {
  std::array<uint8_t, 34> VoiceOwner{};   // channel owning voice v; 32 or more = free
  std::array<uint8_t, 34> VoiceFading{};  // 1 while voice v ramps down after release
};
inline GusVoiceState GusVoices{};

inline void ResetGusVoiceState() { GusVoices = GusVoiceState{}; }

extern const std::array<uint16_t, 65> VolumeTable;

// Each operation returns at once, touching no port, without a card or for a
// voice at or above its limit: 18 for RampVolumeTo, 32 for the others. With
// no card GetVoiceVolume reads 0 and VoiceStopped false.
void SetVoiceFrequency(uint8_t voice, uint16_t frequency);
void SetVoicePan(uint8_t voice, uint8_t pan);
void SetVoiceVolume(uint8_t voice, uint16_t volume);
uint16_t GetVoiceVolume(uint8_t voice);
bool VoiceStopped(uint8_t voice);
void StartVoice(uint16_t voice, uint8_t mode, uint32_t current, uint32_t start, uint32_t end);
void RampVolume(uint16_t voice, uint8_t from, uint8_t to, uint8_t rate);
// volume_index above 64 ramps to full volume (entry 64).
void RampVolumeTo(uint8_t voice, uint8_t volume_index, uint8_t rate);
void FadeVoice(uint8_t voice, uint8_t rate);
uint8_t AllocateVoice();
