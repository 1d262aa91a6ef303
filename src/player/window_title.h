// Every text a watched run shows, in the title, on the line over the
// picture and in the F12 screenshots' names: the show time against the
// show's length, the part the show is in (its number and a readable name),
// whether there is sound, and what a control did.
#pragma once
#include <string>

#include "machine/marker_log.h"

namespace player {

struct ShowPosition {
  double seconds = 0;      // show time now
  double total = 0;        // the show's length; 0 when not known
  int part_number = 0;     // from 1; 0 between parts
  int part_count = 0;
  std::string part_name;   // as the program marked it ("PlaidPart")
};

// Show time `seconds` and the part the program has marked as running; the
// show's length and part count are left for the caller to fill in.
ShowPosition PositionAt(double seconds, const machine::MarkerLog& markers);
// "PlaidPart" -> "Plaid", "ScaledHyperbolaPart" -> "Scaled Hyperbola".
std::string ReadablePartName(const std::string& marked);
// "1:02", "12:05": whole seconds.
std::string ClockText(double seconds);
// "1:02 / 1:57" (the length left out when it is not known).
std::string TimeAgainstTotal(const ShowPosition& at);
// "12/18 Plaid"; empty between parts.
std::string PartText(const ShowPosition& at);
// "12/18 Plaid · 1:02 / 1:57 · beatflash", with "paused" and "no sound"
// (a run without an audio device) before the program's name.
std::string WindowTitle(const ShowPosition& at, bool sound, bool paused);
// The on-screen line after a seek: "1:02 / 1:57  part 12 of 18".
std::string PositionLine(const ShowPosition& at);
// The lines over the picture after a control.
constexpr char kPausedLine[] = "paused";
constexpr char kSeekingLine[] = "seeking...";
constexpr char kInsideViewLine[] = "inside view";  // the view shown beside the show
constexpr char kShowOnlyLine[] = "show only";      // and hidden again
std::string VolumeLine(double db, bool muted);  // "volume -4 dB", "muted"
std::string FullScreenLine(bool full_screen);    // "full screen", "window"
// "saved beatflash-01m02.50s.png"; "" (nothing saved): "no picture saved".
std::string ScreenshotLine(const std::string& saved_name);
// "beatflash-01m02.50s.png": sorts in show order, no colon in the name.
std::string ScreenshotName(double show_seconds);
// "01m02.5s": a show time as clip names and lines give it, to a tenth.
std::string ClipTimeText(double seconds);
// The lines of the clip control: its start marked, its writing begun.
std::string ClipStartLine(double seconds);
std::string ClipWritingLine(double from_seconds, double to_seconds);
constexpr char kNoClipsLine[] = "no clips here";

}  // namespace player
