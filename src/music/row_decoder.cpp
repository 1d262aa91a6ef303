#include "music/row_decoder.h"

#include <algorithm>

#include "gus/gus_voices.h"
#include "music/module.h"
#include "music/packed_rows.h"
#include "music/player.h"
#include "music/player_state.h"
#include "platform/marker.h"
#include "timer/timer_service.h"

const std::array<uint16_t, 16> PeriodTable = {1712, 1616, 1524, 1440, 1356, 1280, 1208, 1140,
                                              1076, 1016, 960,  907,  1712, 1712, 1712, 1712};

namespace {

// Command numbers: 1 = A .. 26 = Z.
constexpr uint8_t kSetSpeed = 1;       // A
constexpr uint8_t kJumpToOrder = 2;    // B
constexpr uint8_t kBreakPattern = 3;   // C
constexpr uint8_t kVolumeSlide = 4;    // D
constexpr uint8_t kSlideDown = 5;      // E: period up, pitch down
constexpr uint8_t kSlideUp = 6;        // F
constexpr uint8_t kSampleOffset = 15;  // O
constexpr uint8_t kRetrigger = 17;     // Q
constexpr uint8_t kSpecial = 19;       // S
constexpr uint8_t kSetTempo = 20;      // T

using s3m::kHasCommand;
using s3m::kHasNote;
using s3m::kHasVolume;
constexpr uint8_t kChannelMask = 0x1F;
constexpr uint8_t kNoteCut = 254;
constexpr uint8_t kNoNote = 255;
constexpr uint8_t kDefaultVolumeByte = 255;  // a volume byte that asks for the instrument's own

constexpr uint8_t kAttackRate = 31;
constexpr uint8_t kLevelRate = 12;
constexpr uint8_t kReleaseRate = 5;
constexpr uint32_t kC2SpdReference = 8363;
constexpr uint8_t kHighestSpeed = 127;  // the signed tick counter never passes it
constexpr uint8_t kLastRow = 63;

bool InRecallSet(uint8_t command) {
  return (command >= 4 && command <= 12) || command == 15 || command == 17 || command == 18 || command == 19 ||
         command == 21;
}

uint8_t Low(uint8_t info) { return info & 0x0F; }
uint8_t High(uint8_t info) { return info >> 4; }
uint8_t ClampVolume(int volume) { return static_cast<uint8_t>(std::clamp(volume, 0, int{s3m::kMaxVolume})); }

// The channel's instrument record; nil when its number names none.
uint8_t* ChannelInstrument(const ChannelState& ch) {
  if (ch.Instrument == 0 || ch.Instrument > InsNum()) return nullptr;
  return InstrumentRecord(ch.Instrument);
}

uint8_t DefaultVolume(const uint8_t* record) {
  return std::min(record[s3m::kInsVolume], s3m::kMaxVolume);
}

// A period of 0 has no pitch: the voice keeps the frequency it has.
void UpdateFrequency(const ChannelState& ch) {
  if (ch.NotePeriod == 0) return;
  SetVoiceFrequency(ch.Voice, static_cast<uint16_t>(Player.FreqConstant / ch.NotePeriod));
}

// Releases the channel's voice: it fades out and is freed by the tick's
// housekeeping. A voice below 18 that is already free is left alone.
bool ReleaseVoice(ChannelState& ch) {
  if (ch.Voice < kPlayerVoices && GusVoices.VoiceOwner[ch.Voice] >= kNoVoice) return false;
  FadeVoice(ch.Voice, kReleaseRate);
  GusVoices.VoiceFading[ch.Voice] = 1;
  return true;
}

// The entry at *pos of the current pattern: false at the end of the row.
// A row ends at its 0 byte, at the end of the pattern block, or at an entry
// whose fields would run past the block; *pos is then left at the block's
// end, so every later row of the pattern is empty.
bool NextEntry(uint16_t* pos, uint8_t* flag) {
  const uint8_t* pattern = Player.CurrentPattern;
  const uint16_t end = PatternBlockLength(pattern);
  if (*pos >= end) return false;
  *flag = pattern[*pos];
  if (*flag == 0) {
    ++*pos;
    return false;
  }
  if (*pos + EntrySize(*flag) > end) {
    *pos = end;
    return false;
  }
  ++*pos;
  return true;
}

void TickZeroAction(ChannelState& ch) {
  const uint8_t info = ch.Info;
  switch (ch.Command) {
    case kSetSpeed:
      if (info <= kHighestSpeed) Player.Speed = info;
      break;
    case kJumpToOrder:
      if (!Player.JumpPending) {
        Player.JumpPending = true;
        Player.NextOrder = info;
      }
      break;
    case kBreakPattern:
      if (!Player.JumpPending) {
        Player.JumpPending = true;
        Player.BreakRow = info > kLastRow ? 0 : info;
      }
      break;
    case kVolumeSlide:
      // Fine slides only; D0F and DF0 are ordinary slides.
      if (info != 0x0F && info != 0xF0 && (Low(info) == 15 || High(info) == 15)) {
        int volume = ch.Volume;
        if (Low(info) == 15) volume += High(info);
        if (High(info) == 15) volume -= Low(info);
        ch.Volume = ClampVolume(volume);
        RampVolumeTo(ch.Voice, ch.Volume, kLevelRate);
      }
      break;
    case kSlideDown:
    case kSlideUp:
      // Extra fine (xEx) and fine (xFx) slides act once, on tick 0.
      if (High(info) >= 0xE) {
        const int step = High(info) == 0xE ? Low(info) : Low(info) * 4;
        const int sign = ch.Command == kSlideDown ? 1 : -1;
        ch.NotePeriod = static_cast<uint16_t>(ch.NotePeriod + sign * step);
        UpdateFrequency(ch);
      }
      break;
    case kSpecial:
      if (High(info) == 8) {
        ch.Pan = Low(info);
        SetVoicePan(ch.Voice, Low(info));
      }
      break;
    case kSetTempo:
      // T00 would give no tick period: the tempo stays.
      if (info != 0) {
        Player.Tempo = info;
        SetPlayerTickPeriod(TickPeriod(info));
      }
      break;
    default:
      break;
  }
}

// One entry of a row on tick 0; Player.ReadPos is on its first field.
void DecodeEntry(uint8_t flag) {
  const uint8_t channel = flag & kChannelMask;
  ChannelState& ch = Player.Channels[channel];
  const uint8_t* field = Player.CurrentPattern + Player.ReadPos;
  if (flag & kHasNote) {
    ch.Note = field[0];
    const uint8_t instrument = field[1];
    // An instrument number past the module's instruments is ignored.
    if (instrument != 0 && instrument <= InsNum()) {
      ch.Instrument = instrument;
      ch.Volume = DefaultVolume(InstrumentRecord(instrument));
    }
    if (const uint8_t* record = ChannelInstrument(ch)) {
      ch.NotePeriod = NotePeriodFor(ch.Note, ReadDword(record + s3m::kInsC2Spd), ch.NotePeriod);
    }
    field += 2;
  } else {
    ch.Note = kNoNote;
  }
  if (flag & kHasVolume) {
    const uint8_t volume = *field++;
    if (volume <= s3m::kMaxVolume) {
      ch.Volume = volume;
    } else if (volume == kDefaultVolumeByte) {
      if (const uint8_t* record = ChannelInstrument(ch)) ch.Volume = DefaultVolume(record);
    }
    // Other bytes above 64 are no volume: the channel keeps its own.
  }
  if (flag & kHasCommand) {
    ch.Command = field[0];
    const uint8_t info = field[1];
    if (info != 0 || !InRecallSet(ch.Command)) ch.Info = info;
    field += 2;
  } else {
    ch.Command = 0;
  }
  Player.ReadPos = static_cast<uint16_t>(field - Player.CurrentPattern);

  if (ch.Note < kNoteCut) {
    ch.RetrigCount = 0;
    StartNote(channel, ch.Command == kSampleOffset ? uint32_t{ch.Info} * 256 : 0);
  } else if (ch.Note == kNoteCut) {
    ch.Volume = 0;
    if (ReleaseVoice(ch)) ch.Voice = kNoVoice;
  } else {
    if (flag & (kHasVolume | kHasNote)) RampVolumeTo(ch.Voice, ch.Volume, kLevelRate);
    // A retrigger interval of 0 never fires on tick 0.
    const uint8_t interval = Low(ch.Info);
    if (ch.Command == kRetrigger && interval != 0 && ch.RetrigCount % interval == 0) Retrigger(channel);
  }
  TickZeroAction(ch);
}

void TickAction(uint8_t channel) {
  ChannelState& ch = Player.Channels[channel];
  const uint8_t info = ch.Info;
  switch (ch.Command) {
    case kVolumeSlide: {
      int volume = ch.Volume;
      if (Low(info) == 0) volume += High(info);
      if (High(info) == 0) volume -= Low(info);
      ch.Volume = ClampVolume(volume);
      RampVolumeTo(ch.Voice, ch.Volume, kLevelRate);
      break;
    }
    case kSlideDown:
    case kSlideUp:
      if (info < 0xE0) {
        const int sign = ch.Command == kSlideDown ? 1 : -1;
        ch.NotePeriod = static_cast<uint16_t>(ch.NotePeriod + sign * info * 4);
        UpdateFrequency(ch);
      }
      break;
    case kRetrigger:
      if (Low(info) == ch.RetrigCount) Retrigger(channel);
      break;
    case kSpecial:
      if (High(info) == 0xC && Low(info) == Player.Tick) {
        ch.Volume = 0;
        FadeVoice(ch.Voice, kReleaseRate);
      }
      break;
    default:
      break;
  }
}

uint8_t PlayingPatternNumber() {
  if (!Module.OrderList || Player.OrderPos >= OrdNum()) return s3m::kOrderEnd;
  return Module.OrderList[Player.OrderPos];
}

}  // namespace

uint16_t NotePeriodFor(uint8_t note, uint32_t c2spd, uint16_t previous) {
  const auto rate = static_cast<int32_t>(c2spd);
  if (rate == 0) return previous;
  const auto octave_period = static_cast<uint16_t>(static_cast<uint16_t>(PeriodTable[note & 15] * 16) >> (note >> 4));
  return static_cast<uint16_t>(int32_t{octave_period} * static_cast<int32_t>(kC2SpdReference) / rate);
}

void DecodeRow() {
  ++Player.Stats.RowsPlayed;
  MarkEvent(kRowStartMarker, Player.OrderPos, PlayingPatternNumber(), Player.Row);
  Player.RowStart = Player.ReadPos;
  uint8_t flag = 0;
  while (NextEntry(&Player.ReadPos, &flag)) DecodeEntry(flag);
}

void RunTickEffects() {
  uint16_t pos = Player.RowStart;
  uint8_t flag = 0;
  while (NextEntry(&pos, &flag)) {
    pos = static_cast<uint16_t>(pos + EntrySize(flag) - 1);
    TickAction(flag & kChannelMask);
  }
}

void StartNote(uint8_t channel, uint32_t offset) {
  ChannelState& ch = Player.Channels[channel];
  uint8_t* record = ChannelInstrument(ch);
  if (record) record[s3m::kInsNoteOnVolume] = ch.Volume;
  if (ReleaseVoice(ch)) ch.Voice = AllocateVoice();
  GusVoices.VoiceOwner[ch.Voice] = channel;
  UpdateFrequency(ch);
  SetVoiceVolume(ch.Voice, 0);
  SetVoicePan(ch.Voice, ch.Pan);
  // Only a sample instrument has data on the card to play; any other note
  // still ends the channel's previous one and leaves its new voice silent.
  if (!record || record[s3m::kInsType] != s3m::kSampleInstrument) return;
  ++Player.Stats.NotesStarted;
  MarkCount(kNoteStartMarker);
  const uint32_t sample = ReadDword(record + s3m::kInsSampleAddress);
  if (record[s3m::kInsFlags] & s3m::kFlagLoop) {
    StartVoice(ch.Voice, 8, sample + offset, sample + ReadDword(record + s3m::kInsLoopBegin),
               sample + ReadDword(record + s3m::kInsLoopEnd));
  } else {
    StartVoice(ch.Voice, 0, sample + offset, sample, sample + ReadDword(record + s3m::kInsLength));
  }
  RampVolume(ch.Voice, static_cast<uint8_t>(VolumeTable[0] >> 8), static_cast<uint8_t>(VolumeTable[ch.Volume] >> 8),
             kAttackRate);
}

void Retrigger(uint8_t channel) {
  ChannelState& ch = Player.Channels[channel];
  static constexpr int8_t kStep[16] = {0, -1, -2, -4, -8, -16, 0, 0, 0, 1, 2, 4, 8, 16, 0, 0};
  int volume = ch.Volume;
  switch (High(ch.Info)) {
    case 0x6: volume = volume * 2 / 3; break;
    case 0x7: volume = volume / 2; break;
    case 0xE: volume = volume * 3 / 2; break;
    case 0xF: volume = volume * 2; break;
    default: volume += kStep[High(ch.Info)]; break;
  }
  ch.Volume = ClampVolume(volume);
  StartNote(channel, 0);
  ++ch.RetrigCount;
}
