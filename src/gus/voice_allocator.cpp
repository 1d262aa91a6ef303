// Hands out the player's 18 voices, stealing the quietest when all are taken.
#include "gus/gus_voices.h"
#include "music/player_state.h"

namespace {

// The quietest of voices 0..17 (only fading ones when asked); ties go to the
// lower voice, and a voice reading 0xFFFF is never picked.
uint8_t QuietestVoice(bool fading_only) {
  uint8_t pick = kNoVoice;
  uint16_t quietest = 0xFFFF;
  for (uint8_t voice = 0; voice < kPlayerVoices; ++voice) {
    if (fading_only && GusVoices.VoiceFading[voice] == 0) continue;
    const uint16_t volume = GetVoiceVolume(voice);
    if (volume < quietest) {
      quietest = volume;
      pick = voice;
    }
  }
  return pick;
}

}  // namespace

uint8_t AllocateVoice() {
  for (uint8_t voice = 0; voice < kPlayerVoices; ++voice) {
    if (GusVoices.VoiceOwner[voice] >= 32) return voice;
  }
  uint8_t voice = QuietestVoice(true);
  if (voice == kNoVoice) voice = QuietestVoice(false);
  if (voice == kNoVoice) return kNoVoice;
  // Every voice 0..17 is owned here, so the owner is a channel 0..31.
  GusVoices.VoiceFading[voice] = 0;
  ChannelState& owner = Player.Channels[GusVoices.VoiceOwner[voice]];
  if (owner.Voice == voice) owner.Voice = kNoVoice;
  GusVoices.VoiceOwner[voice] = 255;
  SetVoiceVolume(voice, 0);
  return voice;
}
