// The main block's state: what the command line chose and its word buffers.
#pragma once
#include <cstdint>
#include <string>

struct MainBlockState {
  uint16_t MusicOn = 0;       // 1 = start the music
  uint16_t HiddenPartOn = 0;  // 1 = the hidden part replaces the first part
  std::string FirstWord;      // command-line word buffers, up to 255 characters
  std::string SecondWord;
};
inline MainBlockState MainBlock{};

inline void ResetMainBlockState() { MainBlock = MainBlockState{}; }
