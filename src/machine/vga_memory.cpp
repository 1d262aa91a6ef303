/*
 * Carries CPU accesses between the memory window and the planes, treating the four plane bytes as
 * one 32-bit word with a byte lane per plane. CpuRead fills latches_; CpuWrite picks a plane
 * address and the planes allowed, and WritePlanes mixes the value with those latches. What a write
 * stores can therefore depend on the last read.
 */
#include "machine/vga_memory.h"

namespace machine {
namespace {

using namespace vga;

// One byte spread to all four plane lanes.
constexpr uint32_t Spread(uint8_t v) { return v * 0x01010101u; }

// Bit k of a 4-bit value as a full byte lane k.
constexpr uint32_t ExpandBits(uint8_t bits) {
  uint32_t out = 0;
  for (int p = 0; p < 4; ++p) {
    if (bits & (1u << p)) out |= 0xFFu << (8 * p);
  }
  return out;
}

uint8_t Rotate(uint8_t v, int count) {
  // Callers pass the whole rotate register, so this also drops its function bits 3-4.
  count &= 7;
  return static_cast<uint8_t>((v >> count) | (v << ((8 - count) & 7)));
}

uint32_t ApplyFunction(uint32_t data, uint32_t latches, int function) {
  switch (function) {
    case 1:
      return data & latches;
    case 2:
      return data | latches;
    case 3:
      return data ^ latches;
    default:
      return data;
  }
}

}  // namespace

uint8_t VgaMemory::CpuRead(const VgaRegisters& r, uint32_t offset) {
  uint32_t address = offset & 0xFFFF;
  int plane = r.gc[kGcReadMap] & 3;
  if (r.Chain4()) {
    plane = static_cast<int>(offset & 3);
    address &= 0xFFFC;
  } else if (r.gc[kGcMode] & kGcOddEven) {
    // Read map 2 with an odd offset reads plane 3: bit 1 comes from the register, bit 0 from the
    // offset.
    plane = (plane & 2) | static_cast<int>(offset & 1);
    address &= 0xFFFE;
  }
  latches_ = Planes(address);
  if (!(r.gc[kGcMode] & kGcReadMode1)) return static_cast<uint8_t>(latches_ >> (8 * plane));
  // Colour compare: a bit is 1 where every plane that counts matches.
  const uint8_t compare = r.gc[kGcColourCompare];
  const uint8_t care = r.gc[kGcColourDontCare];
  // Starts as all ones, so with no plane selected by the care bits the read returns 0xFF.
  uint8_t match = 0xFF;
  for (int p = 0; p < 4; ++p) {
    if (!(care & (1u << p))) continue;
    const auto plane_byte = static_cast<uint8_t>(latches_ >> (8 * p));
    const uint8_t want = (compare & (1u << p)) ? 0xFF : 0x00;
    match &= static_cast<uint8_t>(~(plane_byte ^ want));
  }
  return match;
}

void VgaMemory::CpuWrite(const VgaRegisters& r, uint32_t offset, uint8_t value) {
  const uint8_t mask = r.MapMask();
  if (r.Chain4()) {
    // Offset 5 becomes plane address 4 and plane 1 alone, and the map mask can still shut that
    // plane out.
    WritePlanes(r, offset & 0xFFFC, mask & (1u << (offset & 3)), value);
  } else if (r.OddEvenWrites()) {
    WritePlanes(r, offset & 0xFFFE, mask & ((offset & 1) ? 0x0A : 0x05), value);
  } else {
    WritePlanes(r, offset & 0xFFFF, mask, value);
  }
}

void VgaMemory::WritePlanes(const VgaRegisters& r, uint32_t plane_address, uint8_t plane_enable, uint8_t value) {
  if (!plane_enable) return;
  const uint8_t rotate = r.gc[kGcRotate];
  const int function = (rotate >> 3) & 3;
  uint32_t bit_mask = Spread(r.gc[kGcBitMask]);
  uint32_t data;
  switch (r.WriteMode()) {
    case 0: {
      const uint32_t enable_sr = ExpandBits(r.gc[kGcEnableSetReset]);
      // Planes enabled for set/reset take 0x00 or 0xFF from their set/reset bit; the others take
      // the rotated CPU byte.
      data = (Spread(Rotate(value, rotate)) & ~enable_sr) | (ExpandBits(r.gc[kGcSetReset]) & enable_sr);
      data = ApplyFunction(data, latches_, function);
      break;
    }
    case 1:
      bit_mask = 0;  // the latches go out unchanged
      data = 0;
      break;
    case 2:
      data = ApplyFunction(ExpandBits(value), latches_, function);
      break;
    default:
      // In mode 3 the CPU byte only narrows the bit mask. The colour comes from set/reset for all
      // four planes, whatever the enable register holds.
      bit_mask &= Spread(Rotate(value, rotate));
      data = ApplyFunction(ExpandBits(r.gc[kGcSetReset]), latches_, function);
      break;
  }
  // Bits outside the mask come from the latches, not from memory, so they survive only if this
  // address was the last one read.
  const uint32_t result = (data & bit_mask) | (latches_ & ~bit_mask);
  const uint32_t lanes = ExpandBits(plane_enable);
  uint8_t* at = storage_.get() + Slot(plane_address);
  uint32_t old;
  std::memcpy(&old, at, 4);
  // Planes that are not enabled keep their bytes: plane_enable 0x05 gives lanes 0x00FF00FF.
  const uint32_t merged = (old & ~lanes) | (result & lanes);
  std::memcpy(at, &merged, 4);
}

}  // namespace machine
