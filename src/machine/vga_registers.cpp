/*
 * Applies port writes to the register file and returns, as VgaEffect bits, what each may have
 * changed. Sequencer, CRTC and graphics writes go to the register chosen by an index set
 * beforehand, and an index past the array is ignored. The attribute controller takes index and
 * data through one method, with ac_expect_data telling them apart.
 */
#include "machine/vga_registers.h"

namespace machine {
namespace {

using namespace vga;

// The built-in | on these values yields an int, which does not convert back to VgaEffect by
// itself.
constexpr VgaEffect operator|(VgaEffect a, VgaEffect b) { return static_cast<VgaEffect>(uint8_t{a} | uint8_t{b}); }

}  // namespace

uint8_t VgaRegisters::ReadAttributeData() const {
  const uint8_t index = ac_index & 0x1F;
  return index < ac.size() ? ac[index] : 0;
}

VgaEffect VgaRegisters::WriteAttribute(uint8_t value) {
  if (!ac_expect_data) {
    ac_expect_data = true;
    const bool was_owned = DisplayOwnsPalette();
    // Bit 5 is kept with the register number: 0x30 and 0x10 both select register 0x10, but 0x10
    // also takes the palette from the display.
    ac_index = value & 0x3F;
    // Handing the palette to the host blanks the screen, and back again.
    return was_owned != DisplayOwnsPalette() ? kVgaEffectDisplay : kVgaEffectNone;
  }
  ac_expect_data = false;
  const uint8_t index = ac_index & 0x1F;
  if (index >= ac.size()) return kVgaEffectNone;
  // While the display owns the palette its sixteen registers ignore writes.
  if (index < 16 && DisplayOwnsPalette()) return kVgaEffectNone;
  // Palette registers keep six bits; the control registers keep all eight.
  ac[index] = index < 16 ? value & 0x3F : value;
  return kVgaEffectDisplay | kVgaEffectPalette;
}

VgaEffect VgaRegisters::WriteSequencer(uint8_t value) {
  if (seq_index >= seq.size()) return kVgaEffectNone;
  seq[seq_index] = value;
  switch (seq_index) {
    case kSeqMapMask:
      return kVgaEffectMemoryPath;
    case kSeqMemoryMode:
      return kVgaEffectMemoryPath | kVgaEffectDisplay;
    case kSeqClocking:
      return kVgaEffectDisplay | kVgaEffectTiming;
    default:
      return kVgaEffectDisplay;
  }
}

VgaEffect VgaRegisters::WriteCrtc(uint8_t value) {
  if (crtc_index >= crtc.size()) return kVgaEffectNone;
  if (crtc_index <= kCrtcOverflow && (crtc[kCrtcRetraceEnd] & kCrtcProtect)) {
    if (crtc_index != kCrtcOverflow) return kVgaEffectNone;
    // Only the line compare bit of the overflow register stays writable.
    crtc[kCrtcOverflow] = static_cast<uint8_t>((crtc[kCrtcOverflow] & ~0x10) | (value & 0x10));
    // Only line compare can have changed, so no timing effect is reported.
    return kVgaEffectDisplay;
  }
  crtc[crtc_index] = value;
  return kVgaEffectDisplay | kVgaEffectTiming;
}

VgaEffect VgaRegisters::WriteGraphics(uint8_t value) {
  if (gc_index >= gc.size()) return kVgaEffectNone;
  gc[gc_index] = value;
  if (gc_index == kGcMode || gc_index == kGcMisc) return kVgaEffectMemoryPath | kVgaEffectDisplay;
  return kVgaEffectMemoryPath;
}

VgaEffect VgaRegisters::WriteMisc(uint8_t value) {
  misc = value;
  return kVgaEffectDisplay | kVgaEffectTiming;
}

}  // namespace machine
