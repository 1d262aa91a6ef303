// The two command-line option pairs, matched byte for byte in code page 437.
#include <gtest/gtest.h>

#include "frame/main_block.h"
#include "frame/program_state.h"
#include "machine/machine.h"

namespace {

struct Case {
  std::vector<std::string> words;
  uint16_t music_on;
  uint16_t hidden_part_on;
};

TEST(CommandLine, OptionPairs) {
  const std::string no_sound = "\x84\x84\x6E\x69\x84";  // "ääniä" in code page 437
  const Case cases[] = {
      {{}, 1, 0},
      {{"-ei", no_sound}, 0, 0},
      {{"-ei"}, 1, 0},
      {{"-ei", "aania"}, 1, 0},
      {{"-EI", no_sound}, 1, 0},
      {{"-ei", no_sound + "x"}, 1, 0},
      {{"-eix", no_sound}, 1, 0},
      {{"-ei", no_sound, "third"}, 0, 0},
      {{"-ei", "\xC3\xA4\xC3\xA4ni\xC3\xA4"}, 1, 0},  // UTF-8 bytes are not the option: the host converts
      {{"-hidepart", "vault"}, 1, 1},
      {{"-hidepart"}, 1, 0},
      {{"-hidepart", "Vault"}, 1, 0},
      {{"vault", "-hidepart"}, 1, 0},
  };
  for (const Case& c : cases) {
    machine::Machine pc;
    pc.runtime().SetCommandLine(c.words);
    ResetProgramState();
    ReadCommandLine();
    std::string label;
    for (const auto& w : c.words) label += "[" + w + "]";
    EXPECT_EQ(MainBlock.MusicOn, c.music_on) << label;
    EXPECT_EQ(MainBlock.HiddenPartOn, c.hidden_part_on) << label;
  }
}

}  // namespace
