// The host reports what went wrong the way the player core does
// (player/problem.h): a Problem line, printed with PrintMessage.
#pragma once
#include "player/problem.h"

namespace host {

using player::PrintMessage;
using player::Problem;

}  // namespace host
