// The GF1 wavetable sound card as the CPU sees it: two groups of ISA ports at
// a base (base+0x0..0xF and base+0x100..0x107), the chip's global and
// per-voice registers, 1 MB of sample memory, and a stereo output stream at
// 617400 / active voices frames a second.
//
// Models: mix control (line out off = silence), the IRQ status read (wave
// and ramp bits), the IRQ/DMA latch and register-control ports (accepted,
// no effect), the MIDI status read used as a settle delay (0x02: transmit
// empty, nothing received), voice and register select with the Classic
// board's read-back of the last byte on the data bus, 16-bit data at
// base+0x104 and 8-bit data at base+0x105 (reads: register + 0x80), DRAM
// address and data, the reset register (held in reset: every voice stopped
// and silent, pan 7, 14 voices, DAC and IRQ enables cleared on leaving it;
// DRAM kept), the active-voice count (bits 0-4, at least 14), DMA, timer
// and sampling control stored for read-back, and 32 voices mixed as
// gf1_mixer.h describes. A register write is applied between two output
// frames: the mixer first renders every frame due up to the write's virtual
// time, so the write lands on the exact output frame, and the settle delay
// the driver leaves between its two writes of a self-modifying register
// needs no model. A 16-bit register takes effect on the word write at
// base+0x104 or the byte write at base+0x105 (a byte at base+0x104 only
// latches the low half).
// Leaves out: DMA transfers, the AdLib-style timers and their interrupts,
// MIDI, sampling (recording), the IRQ and DMA lines themselves, and the
// per-slot timing inside a frame.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "machine/gf1_output.h"
#include "machine/gf1_voice.h"
#include "machine/io_bus.h"
#include "machine/scheduler.h"
#include "machine/time.h"

namespace machine {

class Machine;

struct Gf1Stats {
  uint64_t voices_started = 0;  // voices set running from a halt
  int peak_active_voices = 0;   // most voices running at once
  std::array<uint64_t, 33> frames_at_voices{};  // output frames put out per active-voice count
};

class Gf1Card final : public PortDevice {
 public:
  static constexpr uint16_t kDefaultBase = 0x220;
  static constexpr uint64_t kSlotsPerSecond = 617400;  // 19.7568 MHz / 32 clocks a voice slot
  static constexpr int kVoiceCount = 32;
  static constexpr int kMinActiveVoices = 14;
  static constexpr Time kMixInterval = MillisecondsToUnits(1);
  // While no one takes the sound and no scope is kept, only every 64th
  // mixing event runs: the card renders up to the present before every
  // access that reads or changes it anyway, so nothing can tell.
  static constexpr Time kUnheardMixInterval = 64 * kMixInterval;

  Gf1Card(Machine& machine, uint16_t base);

  uint8_t In8(uint16_t port) override;
  void Out8(uint16_t port, uint8_t value) override;
  uint16_t In16(uint16_t port) override;
  void Out16(uint16_t port, uint16_t value) override;

  // Mixes every output frame due up to the present virtual time.
  void RenderToNow();

  static double OutputRate(int active_voices) { return static_cast<double>(kSlotsPerSecond) / active_voices; }
  uint16_t base() const { return base_; }
  int active_voices() const { return active_voices_; }
  // Frames put out since the card was built.
  uint64_t frames_rendered() const { return frames_rendered_; }
  const Gf1Stats& stats() const { return stats_; }

  // Off (the default), frames are mixed and dropped; on, they are kept in
  // output() until the host drains them.
  void SetCapture(bool on);
  Gf1Output& output() { return output_; }

  // Read-only views of the chip, for a host that shows it at work.
  const Gf1Voice& voice(int v) const { return voices_[v & (kVoiceCount - 1)]; }
  bool running() const;  // the reset register lets the voices play
  // Per-voice scopes: while on, each voice is mixed into a buffer of its own
  // before it is added to the sum (the same sum, sample for sample), and the
  // last kScopeFrames frames of each voice's (left + right) / 2 are kept.
  static constexpr uint32_t kScopeFrames = 1024;
  void SetScopes(bool on);
  bool scopes() const { return scopes_ != nullptr; }
  // Voice v's kept frames into `out`, oldest first; zeros while off.
  void CopyScope(int v, float* out) const;

 private:
  static constexpr uint32_t kChunkFrames = 256;

  static void OnMixEvent(void* self, Time due);
  // The mixing events are due every kMixInterval from the card's start
  // (only every kUnheardMixInterval while nothing is heard); taking the
  // sound or the scopes brings the next one back to the next of them.
  bool Heard() const { return capture_ || scopes_ != nullptr; }
  void RearmMixing();
  void Render(Time until);
  // The output frames due up to `until`; moves the frame clock past them.
  uint64_t FramesUntil(Time until);
  void MixChunk(uint32_t frames);
  void MixVoicesInto(float* mix, uint32_t frames);
  void SetActiveVoices(int voices);
  void ResetChip();
  void WriteRegister(uint8_t reg, uint16_t value);
  void WriteVoiceRegister(Gf1Voice& v, uint8_t reg, uint16_t value);
  uint16_t ReadRegister(uint8_t reg);
  int RunningVoices() const;

  Machine& machine_;
  uint16_t base_;

  std::array<Gf1Voice, kVoiceCount> voices_{};
  std::unique_ptr<uint8_t[]> dram_;
  int active_voices_ = kMinActiveVoices;
  uint8_t active_voices_reg_ = 0xCD;
  uint8_t reset_ = 0;  // register 0x4C: b0 run, b1 DAC enable, b2 master IRQ enable
  uint8_t mix_control_ = 0x0B;  // line in and line out off until the program turns them on
  uint8_t voice_select_ = 0;
  uint8_t register_select_ = 0;
  uint8_t bus_latch_ = 0;       // last byte seen on base+0x102..0x105
  uint16_t data_latch_ = 0;     // the data port's word
  uint32_t dram_address_ = 0;
  uint8_t dma_control_ = 0, timer_control_ = 0, sampling_control_ = 0;
  uint8_t irq_latch_ = 0, register_control_ = 0;

  // Exact frame timing: the next frame is due at next_frame_ plus
  // next_frame_rem_ / kSlotsPerSecond units; a frame lasts frame_units_ plus
  // frame_rem_ / kSlotsPerSecond units.
  Time next_frame_ = 0;
  uint64_t next_frame_rem_ = 0;
  Time frame_units_ = 0;
  uint64_t frame_rem_ = 0;
  uint64_t frames_rendered_ = 0;
  Time mix_origin_ = 0;  // the card's start, from which the mixing events count

  bool capture_ = false;
  Gf1Output output_;
  Gf1Stats stats_;
  std::array<float, 2 * kChunkFrames> mix_{};
  std::array<int16_t, 2 * kChunkFrames> pcm_{};

  struct Scopes {
    std::array<std::array<float, kScopeFrames>, kVoiceCount> kept{};
    std::array<float, 2 * kChunkFrames> voice_mix{};
    uint32_t next = 0;  // where the next frame goes in every ring
  };
  std::unique_ptr<Scopes> scopes_;

  PortClaim ports_;          // base..base+0x0F
  PortClaim voice_ports_;    // base+0x100..0x107
  EventHook mix_event_;
};

}  // namespace machine
