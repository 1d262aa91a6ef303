/*
 * Turns a byte stream into BIOS video calls through a three-state parser. Write fetches the BIOS
 * cursor and feeds Put, which draws text, moves the cursor or collects a sequence's parameters
 * until a final letter hands them to Sequence. Cursor moves end in MoveTo, which keeps the local
 * position and the BIOS cursor equal. Parser state, colours and the saved position outlive a call,
 * so a sequence may be split between writes.
 */
#include "machine/ansi_console.h"

#include <algorithm>

#include "machine/machine.h"

namespace machine {
namespace {

constexpr uint8_t kEsc = 0x1B;
// ANSI colour numbers (red = 1, blue = 4) to PC colour bits (blue = 1, red = 4).
constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

bool AnsiConsole::Graphics() const { return machine_.bios().graphics_mode(); }

uint8_t AnsiConsole::FillAttribute() const { return Graphics() ? 0 : attribute_; }

// A missing parameter and an explicit 0 both give the fallback, so ESC[H goes to the top left
// corner and ESC[0A moves up one row.
int AnsiConsole::Parameter(int i, int fallback) const {
  return i < count_ && parameters_[i] > 0 ? parameters_[i] : fallback;
}

bool AnsiConsole::Write(const uint8_t* data, size_t size) {
  VideoBios* video = machine_.bios().video();
  // Without a video card the bytes are dropped and count as written. The drawing methods use
  // video() untested and rely on this check.
  if (!video) return true;
  uint8_t row, column;
  video->GetCursor(machine_.bios().low_memory()[bda::kActivePage], &row, &column);
  row_ = row;
  column_ = column;
  for (size_t i = 0; i < size; ++i) Put(data[i]);
  return true;
}

// Clamping here lets callers pass positions off the screen, such as column -1 from a backspace at
// the left edge.
void AnsiConsole::MoveTo(int row, int column) {
  Bios& bios = machine_.bios();
  // The data area's rows and columns may read 0 (the program can write it).
  row_ = std::clamp(row, 0, std::max(0, bios.screen_rows() - 1));
  column_ = std::clamp(column, 0, std::max(0, bios.screen_columns() - 1));
  bios.video()->SetCursor(bios.low_memory()[bda::kActivePage], static_cast<uint8_t>(row_),
                          static_cast<uint8_t>(column_));
}

// The column is kept, so a line feed alone does not return to the left edge.
void AnsiConsole::NewLine() {
  Bios& bios = machine_.bios();
  if (row_ + 1 >= bios.screen_rows()) {
    bios.video()->ScrollUp(1, FillAttribute(), 0, 0, static_cast<uint8_t>(bios.screen_rows() - 1),
                           static_cast<uint8_t>(bios.screen_columns() - 1));
    MoveTo(row_, column_);
  } else {
    MoveTo(row_ + 1, column_);
  }
}

void AnsiConsole::Character(uint8_t ch) {
  Bios& bios = machine_.bios();
  const uint8_t colour = Graphics() ? (attribute_ & 0x0F) : attribute_;
  bios.video()->WriteCharacter(ch, bios.low_memory()[bda::kActivePage], colour, 1);
  if (column_ + 1 >= bios.screen_columns()) {
    // Set before NewLine, whose MoveTo sends the new column to the BIOS.
    column_ = 0;
    NewLine();
  } else {
    MoveTo(row_, column_ + 1);
  }
}

// For ESC[2;5H the bracket clears the parameters, 2 goes to slot 0, the semicolon opens slot 1 for
// the 5, and H calls Sequence, which moves to row 1, column 4 counted from 0.
void AnsiConsole::Put(uint8_t b) {
  switch (state_) {
    case State::kEscape:
      if (b == '[') {
        state_ = State::kBracket;
        count_ = 0;
        digits_ = false;
        std::fill(std::begin(parameters_), std::end(parameters_), 0);
      } else {
        state_ = State::kText;  // a lone ESC and its follower are dropped
      }
      return;
    case State::kBracket:
      if (b >= '0' && b <= '9') {
        if (count_ == 0) count_ = 1;
        int& p = parameters_[count_ - 1];
        // The cap keeps a long run of digits from overflowing the int.
        p = std::min(p * 10 + (b - '0'), 9999);
        digits_ = true;
      } else if (b == ';') {
        if (count_ == 0) count_ = 1;
        if (count_ < kMaxParameters) ++count_;
      } else if ((b == '=' || b == '?') && count_ == 0 && !digits_) {
        // mode-setting prefix
      } else {
        // Any other byte ends the sequence, known or not, so the text after it is drawn again.
        state_ = State::kText;
        Sequence(b);
      }
      return;
    case State::kText:
      break;
  }
  switch (b) {
    case kEsc:
      state_ = State::kEscape;
      return;
    case 0x07:
      return;
    case 0x08:
      MoveTo(row_, column_ - 1);
      return;
    case 0x09:
      do {
        // At least one space is drawn: from column 3 five lead to column 8, from column 8 eight
        // lead to 16. A wrap to column 0 ends the loop too.
        Character(' ');
      } while (column_ % 8 != 0);
      return;
    case 0x0A:
      NewLine();
      return;
    case 0x0D:
      MoveTo(row_, 0);
      return;
    default:
      Character(b);
  }
}

void AnsiConsole::Sequence(uint8_t final) {
  Bios& bios = machine_.bios();
  const auto last_row = static_cast<uint8_t>(bios.screen_rows() - 1);
  const auto last_column = static_cast<uint8_t>(bios.screen_columns() - 1);
  switch (final) {
    case 'J':
      bios.video()->ScrollUp(0, FillAttribute(), 0, 0, last_row, last_column);
      MoveTo(0, 0);
      return;
    case 'K':
      // Scrolling by 0 lines blanks the window, here one row from the cursor to the right edge.
      bios.video()->ScrollUp(0, FillAttribute(), static_cast<uint8_t>(row_), static_cast<uint8_t>(column_),
                             static_cast<uint8_t>(row_), last_column);
      return;
    case 'H':
    case 'f':
      MoveTo(Parameter(0, 1) - 1, Parameter(1, 1) - 1);
      return;
    case 'A':
      MoveTo(row_ - Parameter(0, 1), column_);
      return;
    case 'B':
      MoveTo(row_ + Parameter(0, 1), column_);
      return;
    case 'C':
      MoveTo(row_, column_ + Parameter(0, 1));
      return;
    case 'D':
      MoveTo(row_, column_ - Parameter(0, 1));
      return;
    case 's':
      saved_row_ = row_;
      saved_column_ = column_;
      return;
    case 'u':
      // MoveTo clamps again, since the screen may have become smaller after the save. With nothing
      // saved this is the top left corner.
      MoveTo(saved_row_, saved_column_);
      return;
    case 'm':
      Attributes();
      return;
    default:
      return;
  }
}

void AnsiConsole::Attributes() {
  if (count_ == 0) {
    attribute_ = kDefaultAttribute;
    return;
  }
  // The parameters act in order on one attribute: ESC[0;1;31m takes it through 07h, 0Fh and 0Ch.
  for (int i = 0; i < count_; ++i) {
    const int p = parameters_[i];
    if (p == 0) {
      attribute_ = kDefaultAttribute;
    } else if (p == 1) {
      attribute_ |= 0x08;
    } else if (p == 5) {
      attribute_ |= 0x80;
    } else if (p == 7) {
      // Swaps the two 3-bit colours and leaves the bright and blink bits in place: 1Eh becomes
      // 69h.
      attribute_ = static_cast<uint8_t>((attribute_ & 0x88) | (attribute_ & 0x07) << 4 | ((attribute_ >> 4) & 0x07));
    } else if (p == 8) {
      // The foreground takes the background's colour and loses its bright bit: 17h becomes 11h.
      attribute_ = static_cast<uint8_t>((attribute_ & 0xF0) | ((attribute_ >> 4) & 0x07));
    } else if (p >= 30 && p <= 37) {
      attribute_ = static_cast<uint8_t>((attribute_ & 0xF8) | kAnsiToPc[p - 30]);
    } else if (p >= 40 && p <= 47) {
      // The mask keeps blink and the foreground: 44 turns 07h into 17h.
      attribute_ = static_cast<uint8_t>((attribute_ & 0x8F) | kAnsiToPc[p - 40] << 4);
    }
  }
}

}  // namespace machine
