#include "frame/program_state.h"

#include "frame/exit_chain.h"
#include "frame/keyboard_hook.h"
#include "frame/main_block.h"
#include "vga/vga_state.h"

void ResetProgramState() {
  ResetExitChainState();
  ResetKeyboardHookState();
  ResetMainBlockState();
  ResetVgaUnitState();
}
