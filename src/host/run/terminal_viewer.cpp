#include "host/run/terminal_viewer.h"

#include <cstdio>

#include "host/run/progress.h"
#include "machine/machine.h"
#include "player/window_title.h"

namespace host {
namespace {

constexpr char kEsc = '\x1b';

}  // namespace

std::vector<player::Control> TerminalControls(std::string_view typed) {
  using player::Control;
  std::vector<Control> controls;
  for (size_t i = 0; i < typed.size(); ++i) {
    const char c = typed[i];
    if (c == ' ') {
      controls.push_back(Control::kPause);
    } else if (c == 'q' || c == 'Q') {
      controls.push_back(Control::kEnd);
    } else if (c == kEsc) {
      // An arrow key comes as Esc [ C (or Esc O C) in one read; Esc alone
      // is the key itself. Other sequences are passed over.
      if (i + 2 < typed.size() && (typed[i + 1] == '[' || typed[i + 1] == 'O')) {
        if (typed[i + 2] == 'C') controls.push_back(Control::kForward);
        if (typed[i + 2] == 'D') controls.push_back(Control::kBack);
        i += 2;
      } else if (i + 1 == typed.size()) {
        controls.push_back(Control::kEnd);
      }
    }
  }
  return controls;
}

TerminalViewer::~TerminalViewer() {
  if (!drawn_.empty()) std::fputs("\n", stderr);
}

void TerminalViewer::PollInput(player::ViewerInput& input) {
  for (const player::Control c : TerminalControls(keys_.Read())) input.OnControl(c);
  DrawStatus();
}

void TerminalViewer::DrawStatus() {
  if (!status_) return;
  // The lines over a window's picture mostly repeat what the status shows;
  // only that it is paused or seeking is added.
  std::string status = RowText(machine::Machine::Current().markers()) + "  " + time_text_;
  if (paused_) status += std::string("  ") + player::kPausedLine;
  if (line_ == player::kSeekingLine) status += "  " + line_;
  if (status == drawn_) return;
  drawn_ = status;
  // Over the line before, and whatever of it was longer.
  std::fprintf(stderr, "\r%s\x1b[K", status.c_str());
  std::fflush(stderr);
}

}  // namespace host
