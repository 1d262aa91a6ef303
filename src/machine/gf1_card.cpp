#include "machine/gf1_card.h"

#include <algorithm>
#include <cmath>

#include "machine/gf1_mixer.h"
#include "machine/machine.h"

namespace machine {
namespace {

using namespace gf1;

// Port offsets from the base.
constexpr uint16_t kMixControl = 0x000;
constexpr uint16_t kIrqStatus = 0x006;
constexpr uint16_t kIrqDmaLatch = 0x00B;
constexpr uint16_t kRegisterControl = 0x00F;
constexpr uint16_t kSecondGroup = 0x100;  // the second port group: MIDI and the chip's registers
constexpr uint16_t kSecondGroupPorts = 8;
constexpr uint16_t kMidiStatus = 0x100;
constexpr uint16_t kVoiceSelect = 0x102;
constexpr uint16_t kRegisterSelect = 0x103;
constexpr uint16_t kDataLow = 0x104;
constexpr uint16_t kDataHigh = 0x105;
constexpr uint16_t kDramData = 0x107;

constexpr uint8_t kMidiTransmitEmpty = 0x02;

// IRQ status port bits: a voice's wave or ramp IRQ is pending.
constexpr uint8_t kStatusWaveIrq = 0x20;
constexpr uint8_t kStatusRampIrq = 0x40;

// Per-voice registers, acting on the voice chosen at the voice select port.
constexpr uint8_t kVoiceControl = 0x00;   // the gf1:: voice bits: stop, 16-bit, loop, direction, IRQ
constexpr uint8_t kFrequency = 0x01;      // position step per output sample, 1024 = one sample
constexpr uint8_t kStartHigh = 0x02;      // loop start, address bits 19-7
constexpr uint8_t kStartLow = 0x03;       // loop start, address bits 6-0 and fraction
constexpr uint8_t kEndHigh = 0x04;        // loop end, address bits 19-7
constexpr uint8_t kEndLow = 0x05;         // loop end, address bits 6-0 and fraction
constexpr uint8_t kRampRate = 0x06;       // volume ramp step and its scale
constexpr uint8_t kRampStart = 0x07;      // ramp's lower bound, upper byte of a volume
constexpr uint8_t kRampEnd = 0x08;        // ramp's upper bound, upper byte of a volume
constexpr uint8_t kCurrentVolume = 0x09;  // logarithmic volume in bits 15-4
constexpr uint8_t kCurrentHigh = 0x0A;    // play position, address bits 19-7
constexpr uint8_t kCurrentLow = 0x0B;     // play position, address bits 6-0 and fraction
constexpr uint8_t kPan = 0x0C;            // 0 left .. 15 right, low nibble
constexpr uint8_t kVolumeControl = 0x0D;  // the gf1:: ramp bits: stop, roll-over, loop, direction, IRQ

// Global registers.
constexpr uint8_t kActiveVoices = 0x0E;
constexpr uint8_t kDmaControl = 0x41;
constexpr uint8_t kDmaAddress = 0x42;
constexpr uint8_t kDramAddressLow = 0x43;
constexpr uint8_t kDramAddressHigh = 0x44;
constexpr uint8_t kTimerControl = 0x45;
constexpr uint8_t kSamplingControl = 0x49;
constexpr uint8_t kReset = 0x4C;
constexpr uint8_t kReadBit = 0x80;
constexpr uint8_t kIrqSource = 0x8F;
// The IRQ source register's byte: bit 5 always set, bits 7 (wave) and 6
// (ramp) active low, bits 4-0 the voice; 0xE0 when no voice has one.
constexpr uint8_t kSourceFixedBit = 0x20;
constexpr uint8_t kSourceNoWaveIrq = 0x80;
constexpr uint8_t kSourceNoRampIrq = 0x40;
constexpr uint8_t kSourceNone = kSourceFixedBit | kSourceNoWaveIrq | kSourceNoRampIrq;
// The active voice register: bits 4-0 the count less one, bits 7-6 set as
// the chip resets them (bit 5 too when read back).
constexpr uint8_t kActiveVoicesHighBits = 0xC0;
constexpr uint8_t kActiveVoicesReadBits = 0xE0;
constexpr uint8_t kActiveVoicesCountMask = 0x1F;

constexpr uint8_t kResetRun = 0x01;
constexpr uint8_t kResetDacEnable = 0x02;
constexpr uint8_t kLineOutOff = 0x02;

// Address register halves: high = address bits 19-7 in bits 12-0, low =
// address bits 6-0 in bits 15-9 and the fraction in bits 8-0. Start and end
// keep only fraction bits 8-5.
uint32_t WithHigh(uint32_t address, uint16_t high) { return (address & 0xFFFF) | (uint32_t{high & 0x1FFFu} << 16); }
uint32_t WithLow(uint32_t address, uint16_t low) { return (address & ~0xFFFFu) | low; }
uint16_t High(uint32_t address) { return static_cast<uint16_t>((address >> 16) & 0x1FFF); }
uint16_t Low(uint32_t address) { return static_cast<uint16_t>(address); }
constexpr uint16_t kEndpointLowMask = 0xFFE0;

// Writing a control register keeps a pending IRQ only while the IRQ stays
// enabled; the chip's own bits come from the value written.
uint8_t WrittenControl(uint8_t old, uint8_t value) {
  const uint8_t pending = (value & kIrqEnable) ? (old & kIrqPending) : 0;
  return static_cast<uint8_t>((value & ~kIrqPending) | pending);
}

}  // namespace

Gf1Card::Gf1Card(Machine& machine, uint16_t base)
    : machine_(machine), base_(base), dram_(std::make_unique<uint8_t[]>(kDramBytes)) {
  const Time cost = machine_.profile().isa_port;
  ports_ = machine_.io().Claim(base_, 0x10, this, cost);
  voice_ports_ = machine_.io().Claim(static_cast<uint16_t>(base_ + kSecondGroup), kSecondGroupPorts, this, cost);
  ResetChip();
  next_frame_ = machine_.now() + frame_units_;
  next_frame_rem_ = frame_rem_;
  mix_origin_ = machine_.now();
  mix_event_ = machine_.scheduler().Hook(EventId::kGf1Mix, &Gf1Card::OnMixEvent, this);
  machine_.scheduler().Schedule(EventId::kGf1Mix, machine_.now() + kMixInterval);
}

void Gf1Card::OnMixEvent(void* self, Time due) {
  auto* card = static_cast<Gf1Card*>(self);
  card->RenderToNow();
  card->machine_.scheduler().Schedule(EventId::kGf1Mix, due + (card->Heard() ? kMixInterval : kUnheardMixInterval));
}

void Gf1Card::RearmMixing() {
  const Time now = machine_.now();
  const Time next = mix_origin_ + ((now - mix_origin_) / kMixInterval + 1) * kMixInterval;
  if (next < machine_.scheduler().DueTime(EventId::kGf1Mix)) machine_.scheduler().Schedule(EventId::kGf1Mix, next);
}

void Gf1Card::SetCapture(bool on) {
  const bool was_heard = Heard();
  capture_ = on;
  if (!was_heard && Heard()) RearmMixing();
}

void Gf1Card::RenderToNow() { Render(machine_.now()); }

uint64_t Gf1Card::FramesUntil(Time until) {
  if (next_frame_ > until) return 0;
  // In 1/kSlotsPerSecond units a frame lasts `scaled`, and the frames due
  // are those that start before until + 1.
  const uint64_t scaled = frame_units_ * kSlotsPerSecond + frame_rem_;
  const uint64_t span = (until - next_frame_ + 1) * kSlotsPerSecond - next_frame_rem_;
  const uint64_t frames = (span + scaled - 1) / scaled;
  const uint64_t moved = next_frame_rem_ + frames * scaled;
  next_frame_ += moved / kSlotsPerSecond;
  next_frame_rem_ = moved % kSlotsPerSecond;
  return frames;
}

void Gf1Card::Render(Time until) {
  // Frames that no one hears and no scope keeps need no buffer: one chunk.
  const uint64_t most = Heard() ? kChunkFrames : uint64_t{1} << 30;
  for (uint64_t left = FramesUntil(until); left > 0;) {
    const auto frames = static_cast<uint32_t>(std::min(left, most));
    MixChunk(frames);
    left -= frames;
  }
}

void Gf1Card::MixChunk(uint32_t frames) {
  frames_rendered_ += frames;
  stats_.frames_at_voices[active_voices_] += frames;
  const bool running = (reset_ & kResetRun) != 0;
  float* mix = mix_.data();
  if (!capture_) {
    // No one takes the sound: the voices move on without a sample mixed
    // (mixed only for the scopes when they are kept).
    if (running && scopes_) {
      std::fill_n(mix, 2 * frames, 0.0f);
      MixVoicesInto(mix, frames);
    } else if (running) {
      MixVoicesInto(nullptr, frames);
    }
    return;
  }
  std::fill_n(mix, 2 * frames, 0.0f);
  if (running) MixVoicesInto(mix, frames);
  const bool audible = running && (reset_ & kResetDacEnable) && !(mix_control_ & kLineOutOff);
  for (uint32_t i = 0; i < 2 * frames; ++i) {
    // The DAC clips; rounding is half away from zero, done inline.
    const float s = audible ? std::clamp(mix[i], -32768.0f, 32767.0f) : 0.0f;
    pcm_[i] = static_cast<int16_t>(s + std::copysign(0.5f, s));
  }
  output_.Append(active_voices_, pcm_.data(), frames);
}

void Gf1Card::MixVoicesInto(float* mix, uint32_t frames) {
  if (!scopes_ || !mix) {
    for (int v = 0; v < active_voices_; ++v) Gf1MixVoice(voices_[v], dram_.get(), mix, frames);
    return;
  }
  // Each voice alone first: one addition of its own value per sample, so the
  // sum comes out exactly as when mixed straight into it.
  Scopes& s = *scopes_;
  float* own = s.voice_mix.data();
  for (int v = 0; v < active_voices_; ++v) {
    std::fill_n(own, 2 * frames, 0.0f);
    Gf1MixVoice(voices_[v], dram_.get(), own, frames);
    std::array<float, kScopeFrames>& kept = s.kept[v];
    for (uint32_t i = 0; i < frames; ++i) {
      mix[2 * i] += own[2 * i];
      mix[2 * i + 1] += own[2 * i + 1];
      kept[(s.next + i) % kScopeFrames] = 0.5f * (own[2 * i] + own[2 * i + 1]);
    }
  }
  for (int v = active_voices_; v < kVoiceCount; ++v) {
    for (uint32_t i = 0; i < frames; ++i) s.kept[v][(s.next + i) % kScopeFrames] = 0.0f;
  }
  s.next = (s.next + frames) % kScopeFrames;
}

bool Gf1Card::running() const { return (reset_ & kResetRun) != 0; }

void Gf1Card::SetScopes(bool on) {
  const bool was_heard = Heard();
  if (on && !scopes_) scopes_ = std::make_unique<Scopes>();
  if (!on) scopes_.reset();
  if (!was_heard && Heard()) RearmMixing();
}

void Gf1Card::CopyScope(int v, float* out) const {
  if (!scopes_) {
    std::fill_n(out, kScopeFrames, 0.0f);
    return;
  }
  const std::array<float, kScopeFrames>& kept = scopes_->kept[v & (kVoiceCount - 1)];
  for (uint32_t i = 0; i < kScopeFrames; ++i) out[i] = kept[(scopes_->next + i) % kScopeFrames];
}

void Gf1Card::SetActiveVoices(int voices) {
  active_voices_ = std::clamp(voices, kMinActiveVoices, kVoiceCount);
  // A frame lasts voices / 617400 s: kept as whole units and a remainder.
  const uint64_t scaled = static_cast<uint64_t>(active_voices_) * kUnitsPerSecond;
  frame_units_ = scaled / kSlotsPerSecond;
  frame_rem_ = scaled % kSlotsPerSecond;
}

void Gf1Card::ResetChip() {
  for (Gf1Voice& v : voices_) {
    v.control = kStopped;
    v.volume_control = kStopped;
    v.volume = 0;
    v.pan = 7;
    v.ramp_counter = 0;
  }
  active_voices_reg_ = kActiveVoicesHighBits | (kMinActiveVoices - 1);
  SetActiveVoices(kMinActiveVoices);
  dma_control_ = timer_control_ = sampling_control_ = 0;
  reset_ = 0;
}

int Gf1Card::RunningVoices() const {
  int n = 0;
  for (int v = 0; v < active_voices_; ++v) n += voices_[v].Running() ? 1 : 0;
  return n;
}

// --- ports ------------------------------------------------------------------

uint8_t Gf1Card::In8(uint16_t port) {
  const uint16_t offset = static_cast<uint16_t>((port - base_) & IoBus::kPortMask);
  switch (offset) {
    case kIrqStatus: {
      RenderToNow();  // the pending bits of every frame up to now
      uint8_t status = 0;
      for (int v = 0; v < active_voices_; ++v) {
        if (voices_[v].control & kIrqPending) status |= kStatusWaveIrq;
        if (voices_[v].volume_control & kIrqPending) status |= kStatusRampIrq;
      }
      return status;
    }
    case kMidiStatus:
      return kMidiTransmitEmpty;
    case kVoiceSelect:
    case kRegisterSelect:
      return bus_latch_;
    case kDataLow:
      bus_latch_ = static_cast<uint8_t>(ReadRegister(register_select_));
      return bus_latch_;
    case kDataHigh:
      bus_latch_ = static_cast<uint8_t>(ReadRegister(register_select_) >> 8);
      return bus_latch_;
    case kDramData:
      return dram_[dram_address_];
    default:
      return 0xFF;  // write-only or not modelled
  }
}

uint16_t Gf1Card::In16(uint16_t port) {
  if (((port - base_) & IoBus::kPortMask) != kDataLow) return PortDevice::In16(port);
  const uint16_t value = ReadRegister(register_select_);
  bus_latch_ = static_cast<uint8_t>(value >> 8);
  return value;
}

void Gf1Card::Out8(uint16_t port, uint8_t value) {
  const uint16_t offset = static_cast<uint16_t>((port - base_) & IoBus::kPortMask);
  if (offset >= kVoiceSelect && offset <= kDataHigh) bus_latch_ = value;
  switch (offset) {
    case kMixControl:
      RenderToNow();
      mix_control_ = value;
      break;
    case kIrqDmaLatch:
      irq_latch_ = value;
      break;
    case kRegisterControl:
      register_control_ = value;
      break;
    case kVoiceSelect:
      voice_select_ = value & 0x1F;
      break;
    case kRegisterSelect:
      register_select_ = value;
      break;
    case kDataLow:
      data_latch_ = static_cast<uint16_t>((data_latch_ & 0xFF00) | value);
      break;
    case kDataHigh:
      data_latch_ = static_cast<uint16_t>((data_latch_ & 0x00FF) | value << 8);
      WriteRegister(register_select_, data_latch_);
      break;
    case kDramData:
      RenderToNow();
      dram_[dram_address_] = value;
      break;
    default:
      break;
  }
}

void Gf1Card::Out16(uint16_t port, uint16_t value) {
  if (((port - base_) & IoBus::kPortMask) != kDataLow) {
    PortDevice::Out16(port, value);
    return;
  }
  bus_latch_ = static_cast<uint8_t>(value >> 8);
  data_latch_ = value;
  WriteRegister(register_select_, value);
}

// --- registers ----------------------------------------------------------------

void Gf1Card::WriteRegister(uint8_t reg, uint16_t value) {
  const uint8_t byte = static_cast<uint8_t>(value >> 8);  // 8-bit registers sit in the high half
  if (reg < kActiveVoices) {
    RenderToNow();
    WriteVoiceRegister(voices_[voice_select_], reg, value);
    return;
  }
  switch (reg) {
    case kActiveVoices:
      RenderToNow();
      active_voices_reg_ = byte;
      SetActiveVoices((byte & 0x1F) + 1);
      break;
    case kDmaControl:
      dma_control_ = byte;
      break;
    case kDmaAddress:
      break;  // no DMA transfers
    case kDramAddressLow:
      dram_address_ = (dram_address_ & 0xF0000) | value;
      break;
    case kDramAddressHigh:
      dram_address_ = (dram_address_ & 0xFFFF) | (uint32_t{byte & 0x0Fu} << 16);
      break;
    case kTimerControl:
      timer_control_ = byte;
      break;
    case kSamplingControl:
      sampling_control_ = byte;
      break;
    case kReset:
      RenderToNow();
      if (!(byte & kResetRun)) {
        ResetChip();  // held in reset: the enables read 0
      } else if (!(reset_ & kResetRun)) {
        reset_ = kResetRun;  // leaving reset clears the DAC and IRQ enables
      } else {
        reset_ = byte & 0x07;
      }
      break;
    default:
      break;  // timer counts, sample rate, joystick trim: not modelled
  }
}

void Gf1Card::WriteVoiceRegister(Gf1Voice& v, uint8_t reg, uint16_t value) {
  const uint8_t byte = static_cast<uint8_t>(value >> 8);
  switch (reg) {
    case kVoiceControl: {
      const bool was_running = v.Running();
      v.control = WrittenControl(v.control, byte);
      if (!was_running && v.Running()) {
        ++stats_.voices_started;
        machine_.device_watch().OnVoiceStart(machine_.now(), static_cast<int>(&v - voices_.data()));
        stats_.peak_active_voices = std::max(stats_.peak_active_voices, RunningVoices());
      }
      break;
    }
    case kFrequency:
      v.frequency = value;
      break;
    case kStartHigh:
      v.start = WithHigh(v.start, value);
      break;
    case kStartLow:
      v.start = WithLow(v.start, value & kEndpointLowMask);
      break;
    case kEndHigh:
      v.end = WithHigh(v.end, value);
      break;
    case kEndLow:
      v.end = WithLow(v.end, value & kEndpointLowMask);
      break;
    case kRampRate:
      v.ramp_rate = byte;
      break;
    case kRampStart:
      v.ramp_start = byte;
      break;
    case kRampEnd:
      v.ramp_end = byte;
      break;
    case kCurrentVolume:
      v.volume = static_cast<uint16_t>(value >> 4);
      break;
    case kCurrentHigh:
      v.current = WithHigh(v.current, value);
      break;
    case kCurrentLow:
      v.current = WithLow(v.current, value);
      break;
    case kPan:
      v.pan = byte & 0x0F;
      break;
    case kVolumeControl: {
      const bool was_ramping = v.Ramping();
      v.volume_control = WrittenControl(v.volume_control, byte);
      Gf1BeginRamp(v, !was_ramping);
      break;
    }
    default:
      break;
  }
}

uint16_t Gf1Card::ReadRegister(uint8_t reg) {
  RenderToNow();
  const Gf1Voice& v = voices_[voice_select_];
  auto byte = [](unsigned b) { return static_cast<uint16_t>((b & 0xFF) << 8); };
  switch (reg) {
    case kReadBit | kVoiceControl: return byte(v.control);
    case kReadBit | kFrequency: return static_cast<uint16_t>(v.frequency & 0xFFFE);
    case kReadBit | kStartHigh: return High(v.start);
    case kReadBit | kStartLow: return Low(v.start);
    case kReadBit | kEndHigh: return High(v.end);
    case kReadBit | kEndLow: return Low(v.end);
    case kReadBit | kRampRate: return byte(v.ramp_rate);
    case kReadBit | kRampStart: return byte(v.ramp_start);
    case kReadBit | kRampEnd: return byte(v.ramp_end);
    case kReadBit | kCurrentVolume: return static_cast<uint16_t>(v.volume << 4);
    case kReadBit | kCurrentHigh: return High(v.current);
    case kReadBit | kCurrentLow: return Low(v.current);
    case kReadBit | kPan: return byte(v.pan);
    case kReadBit | kVolumeControl: return byte(v.volume_control);
    case kReadBit | kActiveVoices: return byte(kActiveVoicesReadBits | (active_voices_reg_ & kActiveVoicesCountMask));
    case kIrqSource: {
      // The lowest voice with an IRQ pending; bits 7 (wave) and 6 (ramp) are
      // active low, and reading acknowledges them.
      for (int i = 0; i < active_voices_; ++i) {
        Gf1Voice& p = voices_[i];
        const bool wave = p.control & kIrqPending, ramp = p.volume_control & kIrqPending;
        if (!wave && !ramp) continue;
        p.control &= static_cast<uint8_t>(~kIrqPending);
        p.volume_control &= static_cast<uint8_t>(~kIrqPending);
        return byte(kSourceFixedBit | (wave ? 0 : kSourceNoWaveIrq) | (ramp ? 0 : kSourceNoRampIrq) |
                    static_cast<unsigned>(i));
      }
      return byte(kSourceNone);
    }
    case kDmaControl: return byte(dma_control_);
    case kDramAddressLow: return static_cast<uint16_t>(dram_address_);
    case kDramAddressHigh: return byte(dram_address_ >> 16);
    case kTimerControl: return byte(timer_control_);
    case kSamplingControl: return byte(sampling_control_);
    case kReset: return byte(reset_);
    default: return 0;
  }
}

}  // namespace machine
