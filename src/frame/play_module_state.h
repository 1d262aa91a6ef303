// The module player program's state: the order positions it has played.
#pragma once
#include <bitset>

struct PlayModuleState {
  std::bitset<256> OrdersPlayed;  // order positions whose rows have started
};
inline PlayModuleState PlayModule{};

inline void ResetPlayModuleState() { PlayModule = PlayModuleState{}; }
