/*
 * Turns heap addresses and procedures into 32-bit values and back. Heap pointers are plain
 * arithmetic against the arena base; procedures go through a table that only grows, so an entry
 * once given keeps its meaning.
 */
#include "platform/far_pointer.h"

#include <vector>

#include "platform/runtime.h"

namespace {

constexpr uint32_t kHeapSegment = 0x1000;
constexpr uint32_t kCodeSegment = 0x0800;

std::vector<FarProc>& ProcTable() {
  static std::vector<FarProc> table;
  return table;
}

// The heap's first byte stands at kHeapSegment:0000.
uint8_t* HeapBase() {
  return static_cast<uint8_t*>(HeapArenaBase());
}

}  // namespace

FarPtr FarPointerTo(const void* heap_block) {
  if (!heap_block) return kNilFarPtr;
  const auto offset = static_cast<uint32_t>(static_cast<const uint8_t*>(heap_block) - HeapBase());
  const uint32_t linear = (kHeapSegment << 4) + offset;
  // A block 0x123 bytes into the heap has linear address 0x10123 and becomes 1012:0003.
  return (linear >> 4) << 16 | (linear & 15);
}

void* FromFarPointer(FarPtr pointer) {
  if (pointer == kNilFarPtr) return nullptr;
  const uint32_t linear = (pointer >> 16) * 16 + (pointer & 0xFFFF);
  return HeapBase() + (linear - (kHeapSegment << 4));
}

FarPtr FarProcPointer(FarProc procedure) {
  if (!procedure) return kNilFarPtr;
  std::vector<FarProc>& table = ProcTable();
  // A procedure seen before gets its old entry again, so its pointer compares equal each time.
  uint32_t index = 0;
  while (index < table.size() && table[index] != procedure) ++index;
  if (index == table.size()) table.push_back(procedure);
  return kCodeSegment << 16 | (index + 1);
}

FarProc ProcFromFarPointer(FarPtr pointer) {
  if (pointer == kNilFarPtr) return nullptr;
  // Offsets count from 1; offset 0 wraps to 0xFFFFFFFF and fails the bound below, giving null.
  const uint32_t index = (pointer & 0xFFFF) - 1;
  const std::vector<FarProc>& table = ProcTable();
  return index < table.size() ? table[index] : nullptr;
}
