// A machine with a stand-in GF1 at 0x220, a console that keeps its text,
// and a DOS folder of its own for the module file.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame/program_state.h"
#include "gus/gus_card.h"
#include "machine/machine.h"
#include "music/loader.h"
#include "music/module.h"
#include "support/fake_gf1.h"
#include "support/s3m_builder.h"

namespace test {

class ConsoleText final : public machine::TextConsole {
 public:
  void Write(const uint8_t* data, size_t size) override { text.append(reinterpret_cast<const char*>(data), size); }
  void Clear() override { text += "<clear>"; }
  std::string text;
};

constexpr uint16_t kCardBase = 0x220;

class MusicTest : public ::testing::Test {
 protected:
  MusicTest() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string leaf = "beatflash_music_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
                       std::to_string(getpid());
    for (char& c : leaf) {
      if (c == '/') c = '_';
    }
    dir_ = std::filesystem::temp_directory_path() / leaf;
    std::filesystem::create_directories(dir_);
    pc.dos().SetDirectory(dir_);
    pc.runtime().SetConsole(&console);
    ResetProgramState();
  }
  ~MusicTest() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  void WriteModule(const std::vector<uint8_t>& bytes, const std::string& name = "musiikki.s3m") {
    std::ofstream out(dir_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  void WriteModule(const S3mModule& m) { WriteModule(BuildS3m(m).bytes); }

  // Runs LoadModule as the program does, on a card found at 0x220.
  machine::ProgramTerminated Load(const char* name = "musiikki.s3m") {
    load_name_ = name;
    return machine::RunProgram(pc, [] {
      ResetProgramState();
      GusCard.GusBase = kCardBase;
      LoadModule(load_name_);
      loaded_and_returned_ = true;
    });
  }

  uint32_t HeapSize() { return pc.runtime().heap().size(); }
  static uint32_t Rounded(uint32_t n) { return (n == 0 ? 8 : (n + 7) / 8 * 8); }

  // The stand-in card answers at 0x220 in place of the emulated one.
  machine::Machine pc{machine::DefaultMachineProfile(), 0};
  FakeGf1 gf1{pc, kCardBase};
  ConsoleText console;
  static inline const char* load_name_ = "";
  static inline bool loaded_and_returned_ = false;

 private:
  std::filesystem::path dir_;
};

}  // namespace test
