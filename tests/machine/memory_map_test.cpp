// The stretches of plain storage a run of stores may cross in one go: only
// pages whose storage follows on and whose costs are the same join up, and
// a later mapping over part of a stretch cuts it.
#include <gtest/gtest.h>

#include <vector>

#include "machine/memory_map.h"

namespace {

using machine::MemoryMap;
using machine::MemoryPage;

constexpr uint32_t kPage = 1u << MemoryMap::kPageBits;

MemoryPage Costing(machine::Time write_cost) {
  MemoryPage p;
  p.read_cost = 3;
  p.write_cost = write_cost;
  return p;
}

TEST(MemoryMapStorageRuns, JoinOnlyPagesThatContinueEachOther) {
  std::vector<uint8_t> storage(16 * kPage);
  MemoryMap map;
  map.Map(0xA0000, 4 * kPage, Costing(5), storage.data());
  EXPECT_EQ(map.StorageRun(0xA0000), 4 * kPage);
  EXPECT_EQ(map.StorageRun(0xA2FFF), 2 * kPage);  // from the start of its page
  EXPECT_EQ(map.StorageRun(0xA4000), 0u);          // nothing mapped there

  // Storage that follows on at the same cost joins; at another cost it does not.
  map.Map(0xA4000, kPage, Costing(5), storage.data() + 4 * kPage);
  EXPECT_EQ(map.StorageRun(0xA0000), 5 * kPage);
  map.Map(0xA5000, kPage, Costing(6), storage.data() + 5 * kPage);
  EXPECT_EQ(map.StorageRun(0xA0000), 5 * kPage);
  // Storage elsewhere does not follow on either.
  map.Map(0xA5000, kPage, Costing(5), storage.data() + 9 * kPage);
  EXPECT_EQ(map.StorageRun(0xA0000), 5 * kPage);

  // A device page in the middle cuts the stretch before it.
  MemoryPage device = Costing(5);
  map.Map(0xA2000, kPage, device, nullptr);
  EXPECT_EQ(map.StorageRun(0xA0000), 2 * kPage);
  EXPECT_EQ(map.StorageRun(0xA2000), 0u);
  EXPECT_EQ(map.StorageRun(0xA3000), 2 * kPage);
  map.Unmap(0xA3000, kPage);
  EXPECT_EQ(map.StorageRun(0xA3000), 0u);
  EXPECT_EQ(map.StorageRun(0xA4000), kPage);

  // The top page never continues into page 0, where the addresses wrap.
  std::vector<uint8_t> low(2 * kPage);
  map.Map(0xFF000, kPage, Costing(5), low.data());
  map.Map(0x00000, kPage, Costing(5), low.data() + kPage);
  EXPECT_EQ(map.StorageRun(0xFF000), kPage);
}

}  // namespace
