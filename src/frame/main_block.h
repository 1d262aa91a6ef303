// The program's main block: module start-up, the command line, the music
// start-up and the part sequence.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct MainBlockState {
  uint16_t MusicOn = 0;       // 1 = start the music
  uint16_t HiddenPartOn = 0;  // 1 = the hidden part replaces the first part
  std::string FirstWord;      // command-line word buffers, up to 255 characters
  std::string SecondWord;
};
inline MainBlockState MainBlock{};

// The command-line option pairs. "ääniä" in code page 437.
constexpr char kNoSoundOption[] = "-ei";
constexpr char kNoSoundWord[] = "\x84\x84\x6E\x69\x84";
constexpr char kHiddenPartOption[] = "-hidepart";
constexpr char kHiddenPartWord[] = "vault";

// Whether the first two command-line words choose the hidden part; the
// program's ReadCommandLine and the host's length of the show both ask here.
constexpr bool ChoosesHiddenPart(std::string_view first_word, std::string_view second_word) {
  return first_word == kHiddenPartOption && second_word == kHiddenPartWord;
}

inline void ResetMainBlockState() { MainBlock = MainBlockState{}; }

// The program entry: everything from the run-time start-up to the end.
void ProgramEntry();
void ReadCommandLine();
void StartMusic();
void PartSequence();
void ClearScreen13();
