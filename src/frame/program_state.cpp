/*
 * Calls the reset of each state block in turn, for both program entries.
 */
#include "frame/program_state.h"

#include "frame/exit_chain.h"
#include "frame/keyboard_hook.h"
#include "frame/main_block_state.h"
#include "frame/play_module_state.h"
#include "gus/gus_card.h"
#include "gus/gus_voices.h"
#include "hidden/hidden_part.h"
#include "hidden/point_cloud.h"
#include "music/module.h"
#include "music/player_state.h"
#include "parts/fire_part.h"
#include "parts/wave_tables.h"
#include "timer/timer_service.h"
#include "vga/vga_state.h"

// Belongs before any hook is installed: a later call would forget the saved keyboard vector and
// the exit chain's head, leaving nothing to restore from.
void ResetProgramState() {
  ResetExitChainState();
  ResetKeyboardHookState();
  ResetMainBlockState();
  ResetPlayModuleState();
  ResetVgaUnitState();
  ResetTimerServiceState();
  ResetGusCardState();
  ResetGusVoiceState();
  ResetModuleState();
  ResetPlayerState();
  ResetWaveState();
  ResetFireState();
  ResetPointCloudState();
  ResetHiddenPartState();
}
