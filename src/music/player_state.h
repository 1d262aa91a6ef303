// The state the player keeps between ticks: song position, timing, pattern
// reading position, and one record per channel.
#pragma once
#include <array>
#include <cstdint>

#include "frame/marker_tags.h"

struct ChannelState {
  uint16_t NotePeriod = 0;  // S3M period units; frequency = FreqConstant / NotePeriod
  uint8_t Note = 0;         // octave << 4 | semitone; 254 cut; 255 none
  uint8_t Instrument = 0;   // 1-based
  uint8_t Volume = 0;       // 0..64
  uint8_t Command = 0;      // 1 = A .. 26 = Z; 0 = none
  uint8_t Info = 0;
  uint8_t Pan = 0;
  uint8_t RetrigCount = 0;
  uint8_t Voice = 0;        // the GF1 voice (0..31) it plays on; kNoVoice = none
};

// What the player has done, for the run's report. Nothing reads it back.
struct PlayerStats {
  uint32_t RowsPlayed = 0;      // rows DecodeRow has started
  uint32_t NotesStarted = 0;    // StartNote calls that started a voice
  uint32_t PatternChanges = 0;
};

// Frequency constants for the card's output rate: 14 active voices (the
// state GusInit leaves) and the player's 18.
constexpr uint32_t kFreqConstant14Voices = 332528;
constexpr uint32_t kFreqConstant18Voices = 427536;

struct PlayerState {
  uint32_t FreqConstant = kFreqConstant14Voices;
  uint8_t Speed = 0;
  uint8_t Tempo = 0;
  int8_t Tick = 0;
  uint8_t Row = 0;
  uint8_t OrderPos = 0;
  uint8_t NextOrder = 0;
  uint8_t BreakRow = 0;
  bool JumpPending = false;
  const uint8_t* CurrentPattern = nullptr;
  uint16_t ReadPos = 0;
  uint16_t RowStart = 0;
  uint8_t PlayerSlot = 0;
  std::array<ChannelState, 32> Channels{};
  PlayerStats Stats{};
};
inline PlayerState Player{};

inline void ResetPlayerState() { Player = PlayerState{}; }

// PIT counts per tick: 2.5 seconds / tempo.
constexpr uint32_t kTickPeriodNumerator = 2982950;
inline uint32_t TickPeriod(uint8_t tempo) { return kTickPeriodNumerator / tempo; }
