// The GF1's ports and registers, and the register access convention: the
// register number goes to the select port, then the value as one word to the
// 16-bit data port or as one byte to the high data port. Per-voice registers
// act on the voice last written to the voice select port.
#pragma once
#include <cstdint>

#include "gus/gus_card.h"
#include "platform/ports.h"

namespace gf1_port {  // offsets from GusBase
constexpr uint16_t kMixControl = 0x000;      // write only
constexpr uint16_t kIrqStatus = 0x006;
constexpr uint16_t kIrqDmaControl = 0x00B;   // latch chosen by mix control bit 6
constexpr uint16_t kRegisterControl = 0x00F;
constexpr uint16_t kMidiStatus = 0x100;      // read as the settle delay
constexpr uint16_t kVoiceSelect = 0x102;
constexpr uint16_t kRegisterSelect = 0x103;
constexpr uint16_t kData16 = 0x104;
constexpr uint16_t kDataHigh = 0x105;        // 8-bit registers
constexpr uint16_t kDramData = 0x107;
}  // namespace gf1_port

namespace gf1_reg {
// Per voice.
constexpr uint8_t kVoiceControl = 0x00;   // b0 stopped, b1 stop, b3 loop
constexpr uint8_t kFrequency = 0x01;      // 16-bit, 1024 = one sample per output sample
constexpr uint8_t kStartHigh = 0x02;
constexpr uint8_t kStartLow = 0x03;
constexpr uint8_t kEndHigh = 0x04;
constexpr uint8_t kEndLow = 0x05;
constexpr uint8_t kRampRate = 0x06;
constexpr uint8_t kRampStart = 0x07;      // upper byte of the lower bound
constexpr uint8_t kRampEnd = 0x08;        // upper byte of the upper bound
constexpr uint8_t kCurrentVolume = 0x09;  // 16-bit logarithmic
constexpr uint8_t kCurrentHigh = 0x0A;
constexpr uint8_t kCurrentLow = 0x0B;
constexpr uint8_t kPan = 0x0C;            // 0 left .. 15 right
constexpr uint8_t kVolumeControl = 0x0D;  // b0 ramp stopped, b1 stop ramp, b6 decreasing
// Global.
constexpr uint8_t kActiveVoices = 0x0E;   // highest voice | 0xC0
constexpr uint8_t kDramDmaControl = 0x41;
constexpr uint8_t kDramAddressLow = 0x43;   // 16-bit: address bits 0-15
constexpr uint8_t kDramAddressHigh = 0x44;  // 8-bit: address bits 16-23
constexpr uint8_t kTimerControl = 0x45;
constexpr uint8_t kSamplingControl = 0x49;
constexpr uint8_t kReset = 0x4C;          // b0 run, b1 DAC on, b2 master IRQ enable
constexpr uint8_t kRead = 0x80;           // added to a register number to read it
}  // namespace gf1_reg

// Register values used by the driver.
constexpr uint8_t kVoiceStopped = 0x01;  // voice control: the voice has stopped (read), or stop it (written)
constexpr uint8_t kStopVoice = 0x02;  // voice control: stop the voice
constexpr uint8_t kStopRamp = 0x02;   // volume control: stop the ramp
constexpr uint8_t kRampDown = 0x40;   // volume control: decreasing ramp
constexpr uint8_t kActiveVoicesSet = 0xC0;  // active voices: bits 7-6 are written as ones
constexpr uint8_t kRampCeiling = 0xFF;      // ramp bound: the loudest level, a bound left wide open
constexpr uint8_t kSilentBound = 0x10;      // ramp bound: upper byte of 0x1000, VolumeTable entry 0

inline void GusOut8(uint16_t offset, uint8_t value) {
  OutPortB(static_cast<uint16_t>(GusCard.GusBase + offset), value);
}
inline uint8_t GusIn8(uint16_t offset) { return InPortB(static_cast<uint16_t>(GusCard.GusBase + offset)); }
inline void GusSelectVoice(uint8_t voice) { GusOut8(gf1_port::kVoiceSelect, voice); }
inline void GusSelectRegister(uint8_t reg) { GusOut8(gf1_port::kRegisterSelect, reg); }
inline void GusWrite8(uint8_t reg, uint8_t value) {
  GusSelectRegister(reg);
  GusOut8(gf1_port::kDataHigh, value);
}
inline void GusWrite16(uint8_t reg, uint16_t value) {
  GusSelectRegister(reg);
  OutPortW(static_cast<uint16_t>(GusCard.GusBase + gf1_port::kData16), value);
}
inline uint8_t GusRead8(uint8_t reg) {
  GusSelectRegister(static_cast<uint8_t>(reg | gf1_reg::kRead));
  return GusIn8(gf1_port::kDataHigh);
}
inline uint16_t GusRead16(uint8_t reg) {
  GusSelectRegister(static_cast<uint8_t>(reg | gf1_reg::kRead));
  return InPortW(static_cast<uint16_t>(GusCard.GusBase + gf1_port::kData16));
}
