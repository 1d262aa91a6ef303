#include "gus/gus_card.h"

#include <array>

#include "gus/gf1_registers.h"
#include "gus/gus_voices.h"

namespace {

constexpr std::array<uint16_t, 8> kCardBases = {0x200, 0x210, 0x220, 0x230, 0x240, 0x250, 0x260, 0x270};
constexpr uint8_t kProbeByte = 0xAA;
constexpr uint8_t kResetHold = 0x00;
constexpr uint8_t kResetRun = 0x01;                  // DAC and IRQs off
constexpr uint8_t kResetRunDacIrq = 0x07;
constexpr uint8_t kMixLatchesOutputsOff = 0x0B;      // line in/out off, latches on, 0xB = DMA latch
constexpr uint8_t kMixLatchesOutputOn = 0x09;        // line in off, line out on, latches on
constexpr uint8_t kRegisterControlSelect = 0x05;
constexpr int16_t kInitHighestVoice = 13;            // 14 voices: 44100 Hz output

// Bits 16-23 of a card address go to the 8-bit high address register.
uint8_t HighByte(uint32_t address) { return static_cast<uint8_t>(address >> 16); }

void SetDramAddress(uint32_t address) {
  GusWrite16(gf1_reg::kDramAddressLow, static_cast<uint16_t>(address));
  GusWrite8(gf1_reg::kDramAddressHigh, HighByte(address));
}

void GusDelayTimes(int times) {
  for (int i = 0; i < times; ++i) GusDelay();
}

}  // namespace

// Seven reads of the MIDI status port: the time the GF1 needs to take a
// write to its self-modifying registers and to settle around the reset.
void GusDelay() {
  if (GusCard.GusBase == 0) return;
  for (int i = 0; i < 7; ++i) static_cast<void>(GusIn8(gf1_port::kMidiStatus));
}

uint8_t GusPeek(uint32_t address) {
  if (GusCard.GusBase == 0) return 0;
  SetDramAddress(address);
  return GusIn8(gf1_port::kDramData);
}

void GusPoke(uint32_t address, uint8_t value) {
  if (GusCard.GusBase == 0) return;
  SetDramAddress(address);
  GusOut8(gf1_port::kDramData, value);
}

// A working card keeps 0xAA at address 0 while 0x55 goes to 0x100; an empty
// bus reads 0xFF.
bool GusProbe(uint16_t port) {
  const uint16_t kept = GusCard.GusBase;
  GusCard.GusBase = port;
  GusWrite8(gf1_reg::kReset, kResetHold);
  GusDelayTimes(2);
  GusWrite8(gf1_reg::kReset, kResetRun);
  GusPoke(0, kProbeByte);
  GusPoke(0x100, 0x55);
  const uint8_t answer = GusPeek(0);
  GusCard.GusBase = kept;
  return answer == kProbeByte;
}

bool GusDetect() {
  GusCard.GusBase = 0;
  for (uint16_t base : kCardBases) {
    if (GusProbe(base)) {
      GusCard.GusBase = base;
      break;
    }
  }
  return GusCard.GusBase != 0;
}

// One address word before every byte; the high byte is rewritten only where
// the low word has wrapped to a new 64 KB page.
void GusUpload(const uint8_t* source, uint32_t address, uint16_t count, uint8_t bias) {
  if (GusCard.GusBase == 0 || count == 0) return;
  uint8_t high = HighByte(address);
  uint16_t low = static_cast<uint16_t>(address);
  GusWrite8(gf1_reg::kDramAddressHigh, high);
  GusSelectRegister(gf1_reg::kDramAddressLow);
  const uint16_t data_port = static_cast<uint16_t>(GusCard.GusBase + gf1_port::kData16);
  for (uint16_t i = 0; i < count; ++i) {
    OutPortW(data_port, low);
    if (low == 0) {
      GusWrite8(gf1_reg::kDramAddressHigh, high);
      GusSelectRegister(gf1_reg::kDramAddressLow);
    }
    GusOut8(gf1_port::kDramData, static_cast<uint8_t>(source[i] - bias));
    ++low;
    if (low == 0) ++high;
  }
}

void SetActiveVoices(int16_t highest_voice) {
  if (GusCard.GusBase == 0) return;
  GusWrite8(gf1_reg::kActiveVoices, static_cast<uint8_t>(highest_voice | kActiveVoicesSet));
  for (int voice = 0; voice <= highest_voice; ++voice) {
    GusSelectVoice(static_cast<uint8_t>(voice));
    GusWrite8(gf1_reg::kVoiceControl, kStopVoice);
    GusWrite8(gf1_reg::kVolumeControl, kStopRamp);
    GusWrite16(gf1_reg::kCurrentHigh, 0);
    GusWrite16(gf1_reg::kCurrentLow, 0);
    GusWrite16(gf1_reg::kCurrentVolume, 0);
  }
}

// Silences every voice, resets the chip (card memory survives), switches off
// DMA, timers and sampling, runs 14 voices and enables the output.
void GusInit() {
  if (GusCard.GusBase == 0) return;
  for (uint8_t voice = 0; voice < 32; ++voice) SetVoiceVolume(voice, 0);
  GusWrite8(gf1_reg::kReset, kResetHold);
  GusDelayTimes(10);
  GusWrite8(gf1_reg::kReset, kResetRun);
  GusDelayTimes(10);
  GusWrite8(gf1_reg::kDramDmaControl, 0);
  GusWrite8(gf1_reg::kDramDmaControl, 0);
  GusWrite8(gf1_reg::kTimerControl, 0);
  GusWrite8(gf1_reg::kSamplingControl, 0);
  SetActiveVoices(kInitHighestVoice);
  static_cast<void>(GusIn8(gf1_port::kIrqStatus));
  GusWrite8(gf1_reg::kReset, kResetRunDacIrq);
  GusDelay();
  GusOut8(gf1_port::kRegisterControl, kRegisterControlSelect);
  GusOut8(gf1_port::kMixControl, kMixLatchesOutputsOff);
  GusOut8(gf1_port::kIrqDmaControl, 0);
  GusOut8(gf1_port::kRegisterControl, 0);
  GusOut8(gf1_port::kMixControl, kMixLatchesOutputOn);
}
