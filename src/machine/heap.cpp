/*
 * Hands out zeroed blocks from one array and records only its free ranges. Allocate cuts from the
 * front of the first range that fits; Release puts the range back in offset order and joins it to
 * touching ones. Blocks carry no header, so Release must get the size Allocate was given.
 */
#include "machine/heap.h"

#include <algorithm>

namespace machine {

Heap::Heap(uint32_t size) : size_(Round(size)), storage_(new uint64_t[Round(size) / 8]()) {
  free_.push_back({0, size_});
}

void* Heap::Allocate(uint32_t size) {
  // Bigger than the arena: refused before rounding could wrap it to a few bytes.
  if (size > size_) return nullptr;
  // A request for 0 still takes 8 bytes, so each block has its own address.
  const uint32_t need = Round(size == 0 ? 1 : size);
  for (size_t i = 0; i < free_.size(); ++i) {
    FreeBlock& b = free_[i];
    if (b.size < need) continue;
    const uint32_t offset = b.offset;
    // Cutting at the front keeps the list sorted: {0, 64} less 16 becomes {16, 48}.
    b.offset += need;
    b.size -= need;
    if (b.size == 0) free_.erase(free_.begin() + static_cast<std::ptrdiff_t>(i));
    auto* base = reinterpret_cast<uint8_t*>(storage_.get());
    std::fill(base + offset, base + offset + need, uint8_t{0});
    return base + offset;
  }
  return nullptr;
}

bool Heap::Owns(const void* p) const {
  const auto* base = reinterpret_cast<const uint8_t*>(storage_.get());
  const auto* q = static_cast<const uint8_t*>(p);
  return q >= base && q < base + size_;
}

void Heap::Release(void* block, uint32_t size) {
  if (!block || !Owns(block)) return;
  const auto offset = static_cast<uint32_t>(static_cast<uint8_t*>(block) - reinterpret_cast<uint8_t*>(storage_.get()));
  // Rounds as Allocate did, so 13 gives back 16.
  const uint32_t len = std::min(Round(size == 0 ? 1 : size), size_ - offset);
  auto it = std::lower_bound(free_.begin(), free_.end(), offset,
                             [](const FreeBlock& b, uint32_t off) { return b.offset < off; });
  it = free_.insert(it, {offset, len});
  // Merge with the following and the preceding block.
  if (auto next = it + 1; next != free_.end() && it->offset + it->size == next->offset) {
    // With {0, 8} and {24, 8} free, releasing 16 at 8 gives {8, 24} here, then {0, 32} below.
    it->size += next->size;
    free_.erase(next);
  }
  if (it != free_.begin()) {
    auto prev = it - 1;
    if (prev->offset + prev->size == it->offset) {
      prev->size += it->size;
      free_.erase(it);
    }
  }
}

uint32_t Heap::FreeBytes() const {
  uint32_t total = 0;
  for (const FreeBlock& b : free_) total += b.size;
  return total;
}

uint32_t Heap::LargestFree() const {
  uint32_t best = 0;
  for (const FreeBlock& b : free_) best = std::max(best, b.size);
  return best;
}

}  // namespace machine
