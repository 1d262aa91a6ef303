// The module loader and the player on arbitrary files: the input is the
// module file, read through the DOS layer from a folder of this process, on
// a fresh machine with the GF1 card. A loaded module is played for a few
// hundred ticks, the card mixing between them, and the program ends through
// its exit chain as the show's does.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "frame/exit_chain.h"
#include "frame/program_state.h"
#include "gus/gus_card.h"
#include "machine/machine.h"
#include "music/loader.h"
#include "music/module.h"
#include "music/player.h"
#include "timer/timer_service.h"

namespace {

constexpr int kTicks = 300;
constexpr machine::Time kTickGap = machine::MillisecondsToUnits(1);  // the card mixes between two ticks

// Kept apart from the program so that the program cannot change them.
struct FuzzRun {
  machine::Machine* pc = nullptr;
};
FuzzRun Run;

// Made once per process and removed at exit; kept on the heap so that it
// outlives the static destructors the exit handler runs after.
const std::filesystem::path& FolderOfThisProcess() {
  static const std::filesystem::path* const dir = [] {
    auto* d = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                        ("beatflash_module_fuzz_" + std::to_string(getpid())));
    std::filesystem::create_directories(*d);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(FolderOfThisProcess(), ec);
    });
    return d;
  }();
  return *dir;
}

void PlayInput() {
  ResetProgramState();
  InitExitChain();
  InitTimerUnit();
  GusDetect();
  LoadModule("musiikki.s3m");
  GusInit();
  StartPlayer();
  if (!Module.Loaded) return;
  for (int i = 0; i < kTicks; ++i) {
    PlayerTick();
    Run.pc->BusyWaitUntil(Run.pc->now() + kTickGap);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path& dir = FolderOfThisProcess();
  {
    std::FILE* f = std::fopen((dir / "musiikki.s3m").c_str(), "wb");
    if (!f) return 0;
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  machine::Machine pc;
  pc.dos().SetDirectory(dir);
  Run.pc = &pc;
  (void)machine::RunProgram(pc, &PlayInput);
  Run.pc = nullptr;
  return 0;
}
