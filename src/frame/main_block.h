// The program's main block: module start-up, the command line, the music
// start-up and the part sequence.
#pragma once
#include <string_view>

#include "frame/main_block_state.h"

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

// The program entry: everything from the run-time start-up to the end.
void ProgramEntry();
void ReadCommandLine();
void StartMusic();
void PartSequence();
void ClearScreen13();
