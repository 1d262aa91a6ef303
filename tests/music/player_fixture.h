// A loaded module and a started player, driven one tick at a time.
#pragma once
#include <tuple>
#include <vector>

#include "gus/gus_voices.h"
#include "music/player.h"
#include "music/player_state.h"
#include "music/row_decoder.h"
#include "music_fixture.h"
#include "timer/timer_service.h"

namespace test {

// Instrument 1: a 1000-byte one-shot sample at middle-C rate 8363, volume 64.
inline S3mModule OnePatternSong(const std::vector<std::vector<Cell>>& rows, uint8_t speed = 6) {
  S3mModule m;
  m.speed = speed;
  std::vector<uint8_t> data(1000, 0x80);
  m.instruments = {SampleOf(data)};
  m.patterns = {PatternOf(PackRows(rows))};
  return m;
}

// The row counter, the tick and one channel's period and volume after a tick.
using ChannelTick = std::tuple<int, int, int, int>;

class PlayerTest : public MusicTest {
 protected:
  void StartSong(const S3mModule& m) {
    WriteModule(m);
    Load();
    ASSERT_TRUE(Module.Loaded);
    StartPlayer();
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) PlayerTick();
  }
  // Runs n ticks and records channel c after each.
  std::vector<ChannelTick> Trace(int c, int n) {
    std::vector<ChannelTick> out;
    for (int i = 0; i < n; ++i) {
      PlayerTick();
      const ChannelState& ch = Player.Channels[c];
      out.emplace_back(Player.Row, Player.Tick, ch.NotePeriod, ch.Volume);
    }
    return out;
  }
  // The row starts the report sees: (order position, pattern, row).
  std::vector<std::tuple<int, int, int>> RowStarts() {
    std::vector<std::tuple<int, int, int>> out;
    for (const machine::MarkedEvent& mk : pc.markers().events()) {
      if (mk.tag == kRowStartMarker) out.emplace_back(mk.a, mk.b, mk.c);
    }
    return out;
  }
  // A voice's current address, decoded from its register pair.
  uint32_t VoiceCurrentAddress(int voice) {
    return static_cast<uint32_t>(gf1.VoiceReg(voice, 0x0A) & 0x1FFF) << 7 | gf1.VoiceReg(voice, 0x0B) >> 9;
  }
  ChannelState& Ch(int c) { return Player.Channels[c]; }
};

}  // namespace test
