// The run time's console text on the emulated screen: bytes go to the BIOS
// teletype at the cursor, with no escape sequences interpreted (BEL, BS, LF
// and CR act as the teletype makes them act; ESC shows as its glyph). In
// text mode that is B800 memory, scrolling at the bottom; in the graphics
// modes the teletype's glyphs in colour 7.
#pragma once
#include <cstdint>

#include "machine/runtime.h"

namespace machine {

class Machine;

class BiosTextConsole final : public TextConsole {
 public:
  explicit BiosTextConsole(Machine& machine) : machine_(machine) {}
  void Write(const uint8_t* data, size_t size) override;
  // Blanks the screen (attribute 07h, colour 0 in graphics) and homes the cursor.
  void Clear() override;

 private:
  Machine& machine_;
};

}  // namespace machine
