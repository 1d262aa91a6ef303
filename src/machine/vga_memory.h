// The VGA's 256 KB of video memory in four planes, and the CPU's read and
// write paths into it.
//
// Models: chain-4 (CPU byte A goes to plane A & 3 at plane address A with
// bits 0-1 cleared, as on IBM's VGA), odd/even (A & 1 picks plane 0/2 or
// 1/3, plane address A with bit 0 cleared), plain planar access through the
// map mask; the four latches loaded by every read; write modes 0-3 with
// rotate, set/reset, the logical function and the bit mask; read modes 0
// (read map select, or the plane chain-4/odd-even picks) and 1 (colour
// compare with don't-care). Leaves out: the odd/even page bit of the misc
// register and memory sizes other than 256 KB.
//
// Storage order: the four plane bytes of one plane address lie side by side,
// and plane addresses with bits 0-1 clear come first. So chain-4 CPU
// addresses land one-to-one on the first 64 KB of storage (the card can
// hand the memory map a direct page pointer for them), and a planar write is
// one 32-bit store.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>

#include "machine/vga_registers.h"

namespace machine {

class VgaMemory {
 public:
  static constexpr uint32_t kPlaneBytes = 0x10000;
  static constexpr uint32_t kBytes = 4 * kPlaneBytes;

  VgaMemory() : storage_(new uint8_t[kBytes]()) {}

  // Storage index of plane 0's byte at a plane address.
  static constexpr uint32_t Slot(uint32_t plane_address) {
    return (plane_address & 3) << 16 | (plane_address & 0xFFFC);
  }
  uint8_t& Plane(int plane, uint32_t plane_address) { return storage_[Slot(plane_address & 0xFFFF) | (plane & 3)]; }
  uint8_t Plane(int plane, uint32_t plane_address) const {
    return storage_[Slot(plane_address & 0xFFFF) | (plane & 3)];
  }
  // The four plane bytes at a plane address, plane 0 in the low byte.
  uint32_t Planes(uint32_t plane_address) const {
    uint32_t v;
    std::memcpy(&v, storage_.get() + Slot(plane_address & 0xFFFF), 4);
    return v;
  }
  // The chain-4 view: CPU offset A of the window, as storage.
  uint8_t* chained() { return storage_.get(); }
  const uint8_t* chained() const { return storage_.get(); }
  void Clear() { std::memset(storage_.get(), 0, kBytes); }

  // The CPU paths at an offset into the memory window.
  uint8_t CpuRead(const VgaRegisters& r, uint32_t offset);
  void CpuWrite(const VgaRegisters& r, uint32_t offset, uint8_t value);

  uint32_t latches() const { return latches_; }

 private:
  void WritePlanes(const VgaRegisters& r, uint32_t plane_address, uint8_t plane_enable, uint8_t value);

  std::unique_ptr<uint8_t[]> storage_;
  uint32_t latches_ = 0;
};

}  // namespace machine
