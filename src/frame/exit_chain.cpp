#include "frame/exit_chain.h"

void InitExitChain() {
  ExitChain.Head = kNilFarPtr;
  // Initialised again, the chain keeps the hook from before its first
  // initialisation: saving itself would make it its own successor.
  if (GetExitHook() != &RunExitChain) ExitChain.SavedExitHook = GetExitHook();
  SetExitHook(&RunExitChain);
}

void AddExitProc(FarProc procedure) {
  auto* node = static_cast<ExitNode*>(HeapAllocate(sizeof(ExitNode)));
  node->procedure = FarProcPointer(procedure);
  node->next = ExitChain.Head;
  // Linked in only once both fields are written, so an Esc arriving here
  // runs a consistent chain.
  ExitChain.Head = FarPointerTo(node);
}

void RunExitChain() {
  for (FarPtr p = ExitChain.Head; p != kNilFarPtr;) {
    const auto* node = static_cast<const ExitNode*>(FromFarPointer(p));
    if (FarProc procedure = ProcFromFarPointer(node->procedure)) procedure();
    p = node->next;
  }
  // The hook from before the chain goes back into the slot, and the
  // program-end path, which calls hooks until the slot stays empty, calls
  // it next: once. Calling it here as well would run it twice.
  SetExitHook(ExitChain.SavedExitHook);
  if (ExitChain.SavedExitHook) return;
  // End with the code the program end recorded: 0 for a normal end or Esc,
  // the error number after a run-time failure.
  Halt(ExitCode());
}
