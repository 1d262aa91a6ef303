// The text parts: credits and greetings written to DOS standard output on
// a schedule of BIOS ticks, drawn by the console driver on the mode-13h
// screen.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

void CreditsPart();
void GreetingsPart();

// Who made the show, and whom it greets; each ends in a blank.
extern const std::array<std::string_view, 4> CreditedNames;
extern const std::array<std::string_view, 36> Greetings;

// --- the schedules, open for tests ----------------------------------------

enum class TextAction : uint8_t { kClearScreen, kWrite, kEnd };

// One entry: at tick difference d, an action; a write is label + text in
// one write statement, with or without a line end.
struct TextEntry {
  uint16_t d;
  TextAction action;
  std::string_view label;
  std::string_view text;
  bool line_end;
};
