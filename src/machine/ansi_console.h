// DOS standard output on the emulated screen, through an ANSI console
// driver that draws with the BIOS video services.
//
// Interprets: ESC "[" with numeric parameters separated by ";" (an optional
// "=" or "?" after the bracket is accepted), and of the final letters:
// J (clear the screen, cursor home), K (erase to the end of the line),
// H and f (row;column, from 1), A B C D (cursor up, down, right, left),
// s and u (save and restore the cursor), m (attributes: 0 normal, 1 bright,
// 5 blink, 7 reverse, 8 hidden, 30-37 foreground, 40-47 background).
// Other sequences are swallowed. CR, LF, BS and TAB (to the next multiple of
// 8) move the cursor, BEL is silent, other bytes are characters; the line
// wraps at the right edge and the screen scrolls past the last row.
// In the graphics modes characters are drawn in the attribute's foreground
// colour on background 0 (attribute 07h draws colour 7), and cleared or
// scrolled-in areas are colour 0.
#pragma once
#include <cstdint>

#include "machine/dos.h"

namespace machine {

class Machine;

class AnsiConsole final : public DosOutputDevice {
 public:
  static constexpr uint8_t kDefaultAttribute = 0x07;
  static constexpr int kMaxParameters = 8;

  explicit AnsiConsole(Machine& machine) : machine_(machine) {}
  bool Write(const uint8_t* data, size_t size) override;
  uint8_t attribute() const { return attribute_; }

 private:
  enum class State { kText, kEscape, kBracket };
  void Put(uint8_t b);
  void Character(uint8_t ch);
  void Sequence(uint8_t final);
  void Attributes();
  void NewLine();
  void MoveTo(int row, int column);
  int Parameter(int i, int fallback) const;
  bool Graphics() const;
  uint8_t FillAttribute() const;

  Machine& machine_;
  State state_ = State::kText;
  int parameters_[kMaxParameters] = {};
  int count_ = 0;
  bool digits_ = false;
  uint8_t attribute_ = kDefaultAttribute;
  int row_ = 0, column_ = 0;  // the cursor, read from the BIOS for each write
  int saved_row_ = 0, saved_column_ = 0;
};

}  // namespace machine
