#include "vga/registers.h"

#include "platform/ports.h"

namespace {

uint8_t Modified(uint8_t old, uint8_t mask, uint8_t value) {
  return static_cast<uint8_t>((old & ~mask) ^ value);
}

void ModifyIndexed(uint16_t index_port, uint16_t data_port, uint8_t index, uint8_t mask, uint8_t value) {
  OutPortB(index_port, index);
  const uint8_t old = InPortB(data_port);
  OutPortB(data_port, Modified(old, mask, value));
}

}  // namespace

void ModifyCrtcRegister(uint8_t index, uint8_t mask, uint8_t value) {
  ModifyIndexed(vga_port::kCrtcIndex, vga_port::kCrtcData, index, mask, value);
}

void ModifyGraphicsRegister(uint8_t index, uint8_t mask, uint8_t value) {
  ModifyIndexed(vga_port::kGraphicsIndex, vga_port::kGraphicsData, index, mask, value);
}

void ModifySequencerRegister(uint8_t index, uint8_t mask, uint8_t value) {
  ModifyIndexed(vga_port::kSequencerIndex, vga_port::kSequencerData, index, mask, value);
}

void ModifyAttributeRegister(uint8_t index, uint8_t mask, uint8_t value) {
  InPortB(vga_port::kInputStatus1);  // the flip-flop now expects an index
  OutPortB(vga_port::kAttribute, index);
  const uint8_t old = InPortB(vga_port::kAttributeRead);
  OutPortB(vga_port::kAttribute, Modified(old, mask, value));
}

void SetAttributePalette(uint8_t index, uint8_t value) {
  const uint8_t reg = index & 0x0F;
  ModifyAttributeRegister(reg, 0xFF, value);                             // palette reachable, display blanked
  ModifyAttributeRegister(static_cast<uint8_t>(reg + 0x20), 0xFF, value);  // palette back to the display
}

void SetUnchained256() {
  ModifyAttributeRegister(0x30, 0x40, 0x40);  // mode control: 8-bit colour
  ModifyGraphicsRegister(0x05, 0x60, 0x40);   // 256-colour shift, no odd/even interleave
  ModifyCrtcRegister(0x17, 0x48, 0x40);       // byte addressing, no count-by-two
  ModifyCrtcRegister(0x14, 0x60, 0x00);       // no double-word addressing, no count-by-four
  ModifySequencerRegister(0x04, 0x08, 0x00);  // chain-4 off
}
