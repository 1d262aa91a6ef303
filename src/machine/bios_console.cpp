/*
 * Passes text byte by byte to the video card's BIOS teletype and blanks the screen on request;
 * without a card both calls do nothing.
 */
#include "machine/bios_console.h"

#include "machine/machine.h"

namespace machine {
namespace {
constexpr uint8_t kTextColour = 0x07;
}  // namespace

void BiosTextConsole::Write(const uint8_t* data, size_t size) {
  VideoBios* video = machine_.bios().video();
  if (!video) return;
  const uint8_t page = machine_.bios().low_memory()[bda::kActivePage];
  for (size_t i = 0; i < size; ++i) video->Teletype(data[i], page, kTextColour);
}

void BiosTextConsole::Clear() {
  Bios& bios = machine_.bios();
  VideoBios* video = bios.video();
  if (!video) return;
  const uint8_t page = bios.low_memory()[bda::kActivePage];
  const bool graphics = bios.graphics_mode();
  // Scrolling by 0 lines blanks the whole window. ScrollUp is given no cursor position, so the
  // cursor is homed separately.
  video->ScrollUp(0, graphics ? 0 : kTextColour, 0, 0, static_cast<uint8_t>(bios.screen_rows() - 1),
                  static_cast<uint8_t>(bios.screen_columns() - 1));
  video->SetCursor(page, 0, 0);
}

}  // namespace machine
