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
  // The bytes of plain storage from the start of `linear`'s page on, over
  // the pages after it whose storage and costs continue it (0 for a page
  // that is not plain storage), so a run of stores crosses page ends
  // within a device's window in one stretch.
  uint32_t StorageRun(uint32_t linear) const { return storage_run_[(linear >> kPageBits) & (kPages - 1)]; }
  void Map(uint32_t first, uint32_t bytes, const MemoryPage& page_template, uint8_t* storage) {
    for (uint32_t off = 0; off < bytes; off += 1u << kPageBits) {
      MemoryPage p = page_template;
      if (storage) p.direct = storage + off;
      pages_[((first + off) >> kPageBits) & (kPages - 1)] = p;
    }
    FindStorageRuns();
  }
  void Unmap(uint32_t first, uint32_t bytes) {
    for (uint32_t off = 0; off < bytes; off += 1u << kPageBits)
      pages_[((first + off) >> kPageBits) & (kPages - 1)] = MemoryPage{};
    FindStorageRuns();
  }

 private:
  static constexpr uint32_t kPageBytes = 1u << kPageBits;
  // From the top page down; the last page continues into none (the address
  // space wraps there, and so do the segments' linear addresses).
  void FindStorageRuns() {
    for (uint32_t i = kPages; i-- > 0;) {
      const MemoryPage& p = pages_[i];
      uint32_t run = p.direct ? kPageBytes : 0;
      if (run && i + 1 < kPages) {
        const MemoryPage& q = pages_[i + 1];
        if (q.direct == p.direct + kPageBytes && q.read_cost == p.read_cost && q.write_cost == p.write_cost)
          run += storage_run_[i + 1];
      }
      storage_run_[i] = run;
    }
  }

  std::array<MemoryPage, kPages> pages_{};
  std::array<uint32_t, kPages> storage_run_{};
};

constexpr uint32_t Linear(uint16_t segment, uint16_t offset) {
  return ((static_cast<uint32_t>(segment) << 4) + offset) & 0xFFFFF;
}

}  // namespace machine
