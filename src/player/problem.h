// How a run reports what went wrong: a step that can fail returns a
// Problem, one line for the person running beatflash (empty when the step
// worked), and the caller that decides what the failure means for the run
// prints it with PrintMessage.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace player {

using Problem = std::optional<std::string>;

// "beatflash: LINE" on standard error: every line the host itself prints
// (problems, and the few notes such as "recorded FILE").
void PrintMessage(std::string_view line);

}  // namespace player
