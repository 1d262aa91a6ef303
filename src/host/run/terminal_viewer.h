// The module player heard in real time, watched from its terminal: a face
// of the player core (player/watch_io.h) that shows no picture. Space
// pauses, Left and Right seek 10 s, Esc and q end it, through the core's
// controls as the window's keys do; the status line on standard error
// shows the row played, the time against the song's length and what a
// key did.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "host/run/raw_terminal.h"
#include "player/watch_io.h"

namespace host {

// The controls in bytes typed at a terminal: a space, the arrow keys'
// escape sequences (both cursor key modes), q, and Esc alone.
std::vector<player::Control> TerminalControls(std::string_view typed);

class TerminalViewer final : public player::Viewer {
 public:
  // `status`: draw the status line (standard error is a terminal).
  TerminalViewer(RawTerminal& keys, bool status) : keys_(keys), status_(status) {}
  ~TerminalViewer() override;

  void Show(const machine::Frame& /*frame*/, double /*show_seconds*/) override {}
  void Refresh() override { DrawStatus(); }
  void SetOverlay(const std::string& text, double opacity) override { line_ = opacity > 0 ? text : ""; }
  void SetTitle(const std::string& /*title*/) override {}
  void SetControlBar(const player::ControlBarState& bar) override {
    time_text_ = bar.time_text;
    paused_ = bar.paused;
  }
  void PollInput(player::ViewerInput& input) override;
  bool ShowsPictures() const override { return false; }
  std::string renderer() const override { return "terminal"; }

 private:
  void DrawStatus();

  RawTerminal& keys_;
  bool status_;
  std::string time_text_, line_, drawn_;
  bool paused_ = false;
};

}  // namespace host
