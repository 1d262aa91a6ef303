// The real-mode address space, as far as devices own it.
//
// Memory exists only where a device owns it (the BIOS data area, the VGA
// windows). The map is kept in 4 KB pages; a page is either plain storage
// reached through a pointer, or a device that sees every access.
#pragma once
#include <array>
#include <cstdint>

#include "machine/time.h"

namespace machine {

class MemoryDevice {
 public:
  virtual ~MemoryDevice() = default;
  virtual uint8_t Read8(uint32_t linear) = 0;
  virtual void Write8(uint32_t linear, uint8_t value) = 0;
  virtual uint16_t Read16(uint32_t linear);
  virtual void Write16(uint32_t linear, uint16_t value);
};

struct MemoryPage {
  uint8_t* direct = nullptr;       // storage of this page, or null
  MemoryDevice* device = nullptr;  // used when direct is null
  Time read_cost = 0;
  Time write_cost = 0;
};

class MemoryMap {
 public:
  static constexpr uint32_t kPageBits = 12;
  static constexpr uint32_t kPages = 1u << (20 - kPageBits);

  MemoryPage& Page(uint32_t linear) { return pages_[(linear >> kPageBits) & (kPages - 1)]; }
  void Map(uint32_t first, uint32_t bytes, const MemoryPage& page_template, uint8_t* storage) {
    for (uint32_t off = 0; off < bytes; off += 1u << kPageBits) {
      MemoryPage p = page_template;
      if (storage) p.direct = storage + off;
      pages_[((first + off) >> kPageBits) & (kPages - 1)] = p;
    }
  }
  void Unmap(uint32_t first, uint32_t bytes) {
    for (uint32_t off = 0; off < bytes; off += 1u << kPageBits)
      pages_[((first + off) >> kPageBits) & (kPages - 1)] = MemoryPage{};
  }

 private:
  std::array<MemoryPage, kPages> pages_{};
};

constexpr uint32_t Linear(uint16_t segment, uint16_t offset) {
  return ((static_cast<uint32_t>(segment) << 4) + offset) & 0xFFFFF;
}

}  // namespace machine
