// The run-time heap: a fixed arena of real-mode size.
//
// First fit over an address-ordered free list with 8-byte granularity, as
// the Pascal-style run time keeps it; released blocks merge with their
// neighbours. The caller gives the size back on release.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace machine {

class Heap {
 public:
  static constexpr uint32_t kDefaultSize = 540000;
  static constexpr uint32_t kGranule = 8;

  explicit Heap(uint32_t size = kDefaultSize);

  // Null when no free block is large enough.
  void* Allocate(uint32_t size);
  void Release(void* block, uint32_t size);
  uint32_t FreeBytes() const;     // all free bytes
  uint32_t LargestFree() const;   // the largest block that could be had
  uint32_t size() const { return size_; }
  bool Owns(const void* p) const;
  void* Base() { return storage_.get(); }

 private:
  struct FreeBlock {
    uint32_t offset;
    uint32_t size;
  };
  static uint32_t Round(uint32_t size) { return (size + kGranule - 1) & ~(kGranule - 1); }

  uint32_t size_;
  std::unique_ptr<uint64_t[]> storage_;  // 8-byte aligned
  std::vector<FreeBlock> free_;          // ordered by offset
};

}  // namespace machine
