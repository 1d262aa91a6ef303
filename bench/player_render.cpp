// Plays a module on the emulated GF1 card for a stretch of song time: the
// player on its timer slot, the card mixing every output frame, no visual
// part. Prints the host time the run took.
//
//   player_render MODULE [SECONDS]   (default 180)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "frame/exit_chain.h"
#include "frame/program_state.h"
#include "gus/gus_card.h"
#include "machine/machine.h"
#include "music/loader.h"
#include "music/module.h"
#include "music/player.h"
#include "music/player_state.h"
#include "platform/runtime.h"
#include "timer/timer_service.h"

namespace {

uint32_t g_song_ms = 180000;

// The music start-up without the screen: card, module, timer, player.
void PlayOnly() {
  ResetProgramState();
  InitExitChain();
  InitTimerUnit();
  GusDetect();
  LoadModule("musiikki.s3m");
  InstallTimerService();
  GusInit();
  StartPlayer();
  DelayMs(g_song_ms);
  Halt(0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: player_render MODULE [SECONDS]\n");
    return 2;
  }
  const std::filesystem::path module = argv[1];
  if (argc > 2) g_song_ms = static_cast<uint32_t>(std::atof(argv[2]) * 1000);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(module, ec)) {
    std::fprintf(stderr, "player_render: cannot read '%s'\n", argv[1]);
    return 2;
  }

  machine::Machine pc;
  pc.dos().MapFile("musiikki.s3m", module);
  machine::Gf1Card* card = pc.gf1();
  if (!card) return 2;
  card->SetCapture(true);
  uint64_t frames = 0;
  int64_t checksum = 0;
  const auto start = std::chrono::steady_clock::now();
  machine::RunProgram(pc, &PlayOnly);
  card->output().Drain([&](int /*voices*/, const int16_t* lr, size_t n) {
    frames += n;
    for (size_t i = 0; i < 2 * n; ++i) checksum += lr[i] < 0 ? -lr[i] : lr[i];
  });
  const double host = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!Module.Loaded) {
    std::fprintf(stderr, "player_render: the module did not load\n");
    return 1;
  }
  std::printf("song_seconds %.1f\nhost_seconds %.3f\nframes %llu\nrows %u\nnotes %u\nlevel %.1f\n",
              g_song_ms / 1000.0, host, static_cast<unsigned long long>(frames), Player.Stats.RowsPlayed,
              Player.Stats.NotesStarted, frames ? static_cast<double>(checksum) / (2.0 * static_cast<double>(frames)) : 0.0);
  return 0;
}
