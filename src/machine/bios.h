// The BIOS of the emulated PC: the data area at 0040:0000, the timer and
// keyboard interrupt handlers the vector table starts with, and the video
// service entry.
//
// INT 8 counts the 32-bit tick counter at 0040:006C with the midnight
// roll-over (0x1800B0 ticks, flag at 0040:0070), counts down the floppy motor
// byte at 0040:0040, calls INT 1Ch and sends its EOI. INT 9 reads and drops
// the scan code and sends its EOI. The video service records the mode in
// the data area and hands the work to the video card when one is attached.
#pragma once
#include <array>
#include <cstdint>

namespace machine {

class Machine;

// The part of a video card that the BIOS video service drives (INT 10h).
class VideoBios {
 public:
  virtual ~VideoBios() = default;
  // AH = 00h.
  virtual void SetMode(uint8_t mode, bool clear_memory) = 0;
  // AH = 02h / 03h: the cursor of a display page.
  virtual void SetCursor(uint8_t page, uint8_t row, uint8_t column) = 0;
  virtual void GetCursor(uint8_t page, uint8_t* row, uint8_t* column) = 0;
  // AH = 06h: the window scrolled up by `lines` (0 blanks it), new lines
  // filled with `attribute` (a colour in the graphics modes).
  virtual void ScrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                        uint8_t right) = 0;
  // AH = 09h: `count` copies of a character at the cursor, which stays; the
  // attribute is the foreground colour in the graphics modes.
  virtual void WriteCharacter(uint8_t ch, uint8_t page, uint8_t attribute, uint16_t count) = 0;
  // AH = 0Eh: a character at the cursor of a page, which moves on; BEL, BS,
  // LF and CR act; the screen scrolls past the last row. `colour` is the
  // foreground of the graphics modes.
  virtual void Teletype(uint8_t ch, uint8_t page, uint8_t colour) = 0;
};

namespace bda {
constexpr uint32_t kBase = 0x400;
constexpr uint32_t kMotorCount = 0x440;
constexpr uint32_t kVideoMode = 0x449;
constexpr uint32_t kColumns = 0x44A;       // word
constexpr uint32_t kPageBytes = 0x44C;     // word
constexpr uint32_t kPageStart = 0x44E;     // word
constexpr uint32_t kCursorPositions = 0x450;  // eight pages of (column, row)
constexpr uint32_t kCursorShape = 0x460;   // end line, start line
constexpr uint32_t kActivePage = 0x462;
constexpr uint32_t kCrtcPort = 0x463;      // word
constexpr uint32_t kTickCount = 0x46C;
constexpr uint32_t kMidnight = 0x470;
constexpr uint32_t kRows = 0x484;
constexpr uint32_t kCharHeight = 0x485;    // word
constexpr uint32_t kTicksPerDay = 0x1800B0;
}  // namespace bda

class Bios {
 public:
  // The vectors whose handlers the table starts with.
  static constexpr uint8_t kTimerVector = 0x08;     // IRQ 0
  static constexpr uint8_t kKeyboardVector = 0x09;  // IRQ 1
  static constexpr uint8_t kUserTickVector = 0x1C;  // called by INT 8 each tick
  explicit Bios(Machine& machine);

  // Low memory: the vector table area and the BIOS data area (first 4 KB).
  uint8_t* low_memory() { return low_memory_.data(); }
  uint32_t ReadDword(uint32_t linear) const;
  void WriteDword(uint32_t linear, uint32_t value);
  uint32_t ticks() const { return ReadDword(bda::kTickCount); }
  void SetTicks(uint32_t ticks) { WriteDword(bda::kTickCount, ticks); }

  // INT 10h, AH = 0: bit 7 of the mode byte keeps video memory.
  void SetVideoMode(uint8_t mode);
  void AttachVideo(VideoBios* video) { video_ = video; }
  VideoBios* video() const { return video_; }
  uint8_t video_mode() const { return low_memory_[bda::kVideoMode]; }
  // Modes 12h and 13h: the teletype draws glyphs and clears to colour 0.
  bool graphics_mode() const { return video_mode() == 0x12 || video_mode() == 0x13; }
  uint8_t screen_columns() const { return low_memory_[bda::kColumns]; }
  uint8_t screen_rows() const { return static_cast<uint8_t>(low_memory_[bda::kRows] + 1); }
  uint64_t mode_sets() const { return mode_sets_; }

  static void TimerInterrupt();     // the BIOS's INT 8
  static void KeyboardInterrupt();  // the BIOS's INT 9
  static void UserTick();           // INT 1Ch: nothing hooked

 private:
  Machine& machine_;
  std::array<uint8_t, 4096> low_memory_{};
  VideoBios* video_ = nullptr;
  uint64_t mode_sets_ = 0;
};

}  // namespace machine
