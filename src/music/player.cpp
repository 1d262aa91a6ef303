#include "music/player.h"

#include <algorithm>

#include "frame/exit_chain.h"
#include "frame/marker_tags.h"
#include "gus/gus_card.h"
#include "gus/gus_voices.h"
#include "music/module.h"
#include "music/player_state.h"
#include "music/row_decoder.h"
#include "platform/marker.h"
#include "timer/timer_service.h"

namespace {

constexpr int16_t kHighestPlayerVoice = kPlayerVoices - 1;
constexpr uint8_t kFreeVoice = 255;
constexpr uint16_t kFadedOut = 0x2000;   // a fading voice at or below this is free
constexpr uint16_t kSilentLevel = 4096;  // VolumeTable entry 0
constexpr uint8_t kHighestSpeed = 127;   // the signed tick counter never passes it
constexpr uint8_t kDefaultTempo = 125;
constexpr uint16_t kFirstRowOffset = 2;  // past the pattern's length word

void FreeFinishedVoices() {
  for (uint8_t v = 0; v < kPlayerVoices; ++v) {
    if ((GusVoices.VoiceFading[v] != 0 && GetVoiceVolume(v) <= kFadedOut) || VoiceStopped(v)) {
      GusVoices.VoiceFading[v] = 0;
      GusVoices.VoiceOwner[v] = kFreeVoice;
      SetVoiceVolume(v, 0);
    }
  }
  for (ChannelState& ch : Player.Channels) {
    if (GusVoices.VoiceOwner[ch.Voice] >= kNoVoice) ch.Voice = kNoVoice;
  }
}

void ChangePattern() {
  ++Player.Stats.PatternChanges;
  MarkCount(kPatternChangeMarker);
  Player.Row = Player.BreakRow;
  Player.OrderPos = OrderAfterChange();
  MarkState(kOrderPositionMarker, Player.OrderPos);
  Player.NextOrder = static_cast<uint8_t>(Player.OrderPos + 1);
  Player.BreakRow = 0;
  Player.JumpPending = false;
  Player.CurrentPattern = PatternAtOrder(Player.OrderPos);
  Player.ReadPos = kFirstRowOffset;
}

// The report reads the player's tick period from these markers.
void MarkTickPeriod(uint32_t period) {
  MarkState(kPlayerPeriodMarker, static_cast<uint16_t>(period));
  MarkState(kPlayerPeriodHighMarker, static_cast<uint16_t>(period >> 16));
}

}  // namespace

const uint8_t* PatternAtOrder(uint8_t pos) {
  if (pos >= OrdNum()) return nullptr;
  const uint8_t number = Module.OrderList[pos];
  return number < PlayablePatterns() ? Module.PatternTable[number] : nullptr;
}

uint8_t OrderAfterChange() {
  uint8_t pos = Player.NextOrder;
  // Skip markers; the 8-bit position visits each entry at most once.
  for (int step = 0; step < 256 && pos < OrdNum() && Module.OrderList[pos] == s3m::kOrderSkip; ++step) ++pos;
  return pos;
}

void StartPlayer() {
  // Without a module there is nothing to play: no slot, no shutdown.
  if (!Module.Loaded) return;
  SetActiveVoices(kHighestPlayerVoice);
  Player.FreqConstant = kFreqConstant18Voices;
  const uint8_t* header = Module.ModuleHeader;
  // A speed the tick counter cannot reach would stop the song on its first
  // row, a tempo of 0 gives no tick period: both fall back to a playable value.
  Player.Speed = std::min(header[s3m::kInitialSpeed], kHighestSpeed);
  Player.Tempo = header[s3m::kInitialTempo] != 0 ? header[s3m::kInitialTempo] : kDefaultTempo;
  Player.Tick = 99;
  Player.Row = 0;
  Player.OrderPos = 0;
  MarkState(kOrderPositionMarker, Player.OrderPos);
  Player.BreakRow = 0;
  Player.NextOrder = 0;
  Player.JumpPending = true;
  Player.CurrentPattern = PatternAtOrder(0);
  Player.ReadPos = kFirstRowOffset;
  Player.RowStart = kFirstRowOffset;
  for (int c = 0; c < 32; ++c) {
    ChannelState& ch = Player.Channels[c];
    ch.Pan = Module.PanTable[c];
    ch.Instrument = 1;
    ch.Voice = kNoVoice;
  }
  for (int v = 0; v < 32; ++v) {
    GusVoices.VoiceOwner[v] = kFreeVoice;
    GusVoices.VoiceFading[v] = 0;
  }
  Player.PlayerSlot = FindFreeTimerSlot();
  // Slot 0 is the BIOS clock's: with no client slot free the song stays silent.
  if (Player.PlayerSlot == 0) return;
  SetTimerSlot(Player.PlayerSlot, kDeferred, TickPeriod(Player.Tempo), &PlayerTick);
  MarkState(kPlayerSlotMarker, Player.PlayerSlot);
  MarkTickPeriod(TickPeriod(Player.Tempo));
  AddExitProc(&StopPlayer);
}

void SetPlayerTickPeriod(uint32_t period) {
  if (Player.PlayerSlot == 0) return;
  TimerSlot& slot = TimerService.SlotTable[Player.PlayerSlot];
  if (slot.Period == period) return;
  slot.Period = period;
  MarkTickPeriod(period);
}

void PlayerTick() {
  FreeFinishedVoices();
  Player.Tick = static_cast<int8_t>(Player.Tick + 1);
  if (Player.Tick >= int{Player.Speed}) {
    Player.Tick = 0;
    ++Player.Row;
    if (Player.Row == kRowsPerPattern || Player.JumpPending) ChangePattern();
  }
  if (!Player.CurrentPattern) return;
  if (Player.Tick == 0) {
    DecodeRow();
  } else {
    RunTickEffects();
  }
}

void StopPlayer() {
  ClearTimerSlot(Player.PlayerSlot);
  MarkState(kPlayerSlotMarker, 0);
  for (uint8_t v = 0; v < 32; ++v) SetVoiceVolume(v, kSilentLevel);
  GusInit();
}
