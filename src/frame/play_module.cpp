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

constexpr uint32_t kIdleMs = 1;  // the foreground only waits

}  // namespace

bool NextTickEndsSong() {
  const bool row_starts = static_cast<int8_t>(Player.Tick + 1) >= int{Player.Speed};
  if (!row_starts) return false;
  const bool changes = static_cast<uint8_t>(Player.Row + 1) == kRowsPerPattern || Player.JumpPending;
  if (!changes) return false;
  // An order without a pattern (none stored, or a number past the count)
  // plays as 64 empty rows, as the player does: only the order list's end
  // or a return to a played order ends the song.
  const uint8_t pos = OrderAfterChange();
  return pos >= OrdNum() || Module.OrderList[pos] == s3m::kOrderEnd || PlayModule.OrdersPlayed.test(pos);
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
  // The loader says why a file cannot be played.
  LoadModule("musiikki.s3m", "nothing to play");
  if (!Module.Loaded) Halt(kNothingToPlay);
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
