// Read-modify-write access to the indexed VGA register groups, and the
// register sequences built on it.
#pragma once
#include <cstdint>

namespace vga_port {
constexpr uint16_t kAttribute = 0x3C0;      // index and data write (flip-flop)
constexpr uint16_t kAttributeRead = 0x3C1;
constexpr uint16_t kSequencerIndex = 0x3C4;
constexpr uint16_t kSequencerData = 0x3C5;
constexpr uint16_t kDacReadIndex = 0x3C7;
constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;
constexpr uint16_t kGraphicsIndex = 0x3CE;
constexpr uint16_t kGraphicsData = 0x3CF;
constexpr uint16_t kCrtcIndex = 0x3D4;
constexpr uint16_t kCrtcData = 0x3D5;
constexpr uint16_t kInputStatus1 = 0x3DA;   // bit 3 vertical retrace; reading resets the flip-flop
constexpr uint8_t kVerticalRetrace = 0x08;  // input status 1: the beam is in the vertical retrace
}  // namespace vga_port

// Each: register index := (old AND NOT mask) XOR value.
void ModifyCrtcRegister(uint8_t index, uint8_t mask, uint8_t value);
void ModifyGraphicsRegister(uint8_t index, uint8_t mask, uint8_t value);
void ModifySequencerRegister(uint8_t index, uint8_t mask, uint8_t value);
// The index byte goes to the controller unchanged, bit 5 included.
void ModifyAttributeRegister(uint8_t index, uint8_t mask, uint8_t value);

// Attribute palette register (index AND 15) := value, written with the
// palette address bit clear and then set, so the display stays enabled.
void SetAttributePalette(uint8_t index, uint8_t value);
// The current mode switched to unchained 256-colour addressing.
void SetUnchained256();
