// A voice advanced without mixing (no one takes the sound) ends every chunk
// in exactly the state the mixed voice reaches: address, direction, stop,
// IRQ bits, volume and ramp.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "machine/gf1_mixer.h"

namespace {

using namespace machine::gf1;
using machine::Gf1Voice;

// Each case copies one starting voice twice and runs both copies through the same chunk lengths,
// one with an output buffer and one with nullptr in its place. Addr() and Voice() build the
// starting voices, and State() gathers the fields compared after each chunk. Neither copy is reset
// between chunks or rounds, so a difference in one chunk carries into the next. The samples put
// out are not compared.
constexpr uint32_t Addr(uint32_t sample, uint32_t fraction = 0) { return sample << kFractionBits | fraction; }

// A field that mixing moves has to be listed here, or a difference in it goes unnoticed.
auto State(const Gf1Voice& v) {
  return std::make_tuple(v.current, v.start, v.end, v.volume, v.control, v.volume_control, v.ramp_counter);
}

struct VoiceCase {
  const char* name;
  Gf1Voice voice;
};

Gf1Voice Voice(uint32_t current, uint32_t start, uint32_t end, uint16_t frequency, uint8_t control,
               uint8_t volume_control = kStopped, uint8_t ramp_rate = 0, uint16_t volume = 3000) {
  Gf1Voice v;
  v.current = current;
  v.start = start;
  v.end = end;
  v.frequency = frequency;
  v.control = control;
  v.volume_control = volume_control;
  v.ramp_rate = ramp_rate;
  // The bounds count in units of 16 volume steps: 0x40 is volume 1024 and 0xE0 is volume 3584. The
  // default kStopped keeps the ramp from running between them.
  v.ramp_start = 0x40;
  v.ramp_end = 0xE0;
  v.volume = volume;
  v.pan = 3;
  return v;
}

TEST(Gf1Silent, AnAdvancedVoiceMatchesTheMixedOneChunkByChunk) {
  const VoiceCase cases[] = {
      {"one-shot to its stop", Voice(Addr(100), Addr(100), Addr(5000, 17), 1517, kIrqEnable)},
      {"forward loop", Voice(Addr(10), Addr(200), Addr(900, 3), 2301, kLoop)},
      {"step longer than the loop", Voice(Addr(10), Addr(200), Addr(203), 60000, kLoop | kIrqEnable)},
      {"empty loop", Voice(Addr(10), Addr(300), Addr(300), 1024, kLoop)},
      {"bidirectional loop", Voice(Addr(250), Addr(200), Addr(1200, 100), 3333, kLoop | kBidirectional)},
      {"backward loop", Voice(Addr(4000), Addr(1000), Addr(4000), 777, kLoop | kBackward)},
      {"backward one-shot", Voice(Addr(4000), Addr(1000), Addr(4000), 1900, kBackward)},
      {"backward across address 0", Voice(Addr(3), Addr(0xFFF00), Addr(0xFFFFF), 5000, kLoop | kBackward)},
      {"rolls over its end and the address space",
       Voice(Addr(0xFFE00), Addr(0), Addr(0xFFF00), 40000, 0, kStopped | kRollOver)},
      {"16-bit loop", Voice(Addr(50), Addr(60), Addr(4000), 1234, kLoop | kSixteenBit)},
      {"standing still", Voice(Addr(50), Addr(60), Addr(4000), 0, 0)},
      {"already past its end", Voice(Addr(5000), Addr(0), Addr(4000), 900, 0)},
      {"ramping up, one-shot ramp", Voice(Addr(10), Addr(20), Addr(90000), 1024, kLoop, 0x00, 0x45, 1100)},
      {"ramping both ways in a loop", Voice(Addr(10), Addr(20), Addr(90000), 1024, kLoop, kLoop | kBidirectional, 0x83, 1100)},
      {"ramping down to silence", Voice(Addr(10), Addr(0), Addr(70000), 2048, 0, kBackward | kIrqEnable, 0x3F, 3500)},
      {"a step a frame, to and fro between the bounds",
       Voice(Addr(10), Addr(20), Addr(90000), 1024, kLoop, kLoop | kBidirectional | kBackward, 0x01, 0x800)},
      // A step a frame from the start: the bounds are reached exactly at
      // the end of a chunk (frame 567 up, 564 down).
      {"up to its bound at a chunk's end", Voice(Addr(10), Addr(20), Addr(90000), 1024, kLoop, kIrqEnable, 0x01, 3017)},
      {"down to its bound at a chunk's end",
       Voice(Addr(10), Addr(20), Addr(90000), 1024, kLoop, kBackward | kIrqEnable, 0x01, 1588)},
      {"the slowest ramp, past its bound at the start",
       Voice(Addr(10), Addr(20), Addr(90000), 1024, kLoop, kLoop | kIrqEnable, 0xC9, 0xF00)},
  };
  std::vector<uint8_t> dram(kDramBytes);
  for (size_t i = 0; i < dram.size(); ++i) dram[i] = static_cast<uint8_t>(i * 131 + 7);
  // The order matters to the two cases that reach a bound at a chunk's end: 3584 - 3017 = 567 = 1
  // + 7 + 44 + 512 + 3, and 1588 - 1024 = 564 = 1 + 7 + 44 + 512.
  const uint32_t chunks[] = {1, 7, 44, 512, 3, 1000, 4410, 1, 64, 20000};
  // Two floats a frame for the longest chunk; a longer entry in the list needs a larger buffer.
  std::vector<float> out(2 * 20000);
  for (const VoiceCase& c : cases) {
    Gf1Voice mixed = c.voice, advanced = c.voice;
    // Later rounds go on from where the last one ended, so the same lengths meet other loop and
    // ramp positions.
    for (int round = 0; round < 3; ++round) {
      for (uint32_t frames : chunks) {
        machine::Gf1MixVoice(mixed, dram.data(), out.data(), frames);
        machine::Gf1MixVoice(advanced, dram.data(), nullptr, frames);
        ASSERT_EQ(State(advanced), State(mixed)) << c.name << ", round " << round << ", chunk of " << frames;
      }
    }
  }
}

}  // namespace
