#include "frame/play_module.h"

#include "frame/exit_chain.h"
#include "frame/keyboard_hook.h"
#include "frame/program_state.h"
#include "gus/gus_card.h"
#include "music/loader.h"
#include "music/module.h"
#include "music/player.h"
#include "music/player_state.h"
#include "platform/interrupts.h"
#include "platform/runtime.h"
#include "timer/timer_service.h"
#include "vga/put_pixel.h"

namespace {

constexpr uint8_t kRowsPerPattern = 64;
constexpr uint32_t kIdleMs = 1;  // the foreground only waits

// The order position the player moves to at a pattern change: the next
// one, past skip markers (as the player walks them).
uint16_t PositionAfterChange() {
  uint16_t pos = Player.NextOrder;
  for (int step = 0; step < 256 && pos < OrdNum() && Module.OrderList[pos] == s3m::kOrderSkip; ++step) ++pos;
  return pos;
}

bool PatternAt(uint16_t pos) {
  return pos < OrdNum() && Module.OrderList[pos] < PlayablePatterns() && Module.PatternTable[Module.OrderList[pos]];
}

}  // namespace

bool NextTickEndsSong() {
  const bool row_starts = static_cast<int8_t>(Player.Tick + 1) >= int{Player.Speed};
  if (!row_starts) return false;
  const bool changes = static_cast<uint8_t>(Player.Row + 1) == kRowsPerPattern || Player.JumpPending;
  if (!changes) return !Player.CurrentPattern;
  const uint16_t pos = PositionAfterChange();
  return !PatternAt(pos) || PlayModule.OrdersPlayed.test(pos & 0xFF);
}

void PlayModuleTick() {
  if (NextTickEndsSong()) Halt(0);
  PlayerTick();
  if (Player.Tick == 0) PlayModule.OrdersPlayed.set(Player.OrderPos);
}

void PlayModuleEntry() {
  ResetProgramState();
  InitVgaUnit();
  InitExitChain();
  InitTimerUnit();
  InstallKeyboardHook();  // Esc ends the program, as in the show
  GusDetect();
  LoadModule("musiikki.s3m");
  if (!Module.Loaded) {
    HostDiagnostic("nothing to play: the file is not an S3M module this player can load");
    Halt(kNothingToPlay);
  }
  InstallTimerService();
  GusInit();
  StartPlayer();
  // The player's slot runs this program's tick from now on; its period
  // (the tempo) stays the player's.
  DisableInterrupts();
  TimerService.SlotTable[Player.PlayerSlot].Handler = &PlayModuleTick;
  EnableInterrupts();
  for (;;) DelayMs(kIdleMs);
}
