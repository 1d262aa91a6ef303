// The exit chain: shutdown procedures run newest first at every program end.
#pragma once
#include "platform/far_pointer.h"
#include "platform/runtime.h"

// ExitNode, an 8-byte heap record: a far code pointer to the procedure and a
// far pointer to the next (older) node.
struct ExitNode {
  FarPtr procedure;
  FarPtr next;
};
static_assert(sizeof(ExitNode) == 8);

struct ExitChainState {
  FarPtr Head = kNilFarPtr;             // newest node; nil while empty
  ExitHookProc SavedExitHook = nullptr;  // the hook installed before ours
};
inline ExitChainState ExitChain{};

inline void ResetExitChainState() { ExitChain = ExitChainState{}; }

void InitExitChain();
void AddExitProc(FarProc procedure);
void RunExitChain();
