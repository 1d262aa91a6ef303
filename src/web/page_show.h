// The show in the page: the player core's watched run (player/) on the
// page's devices (web/page_devices.h). What the page does differently from
// the window is chosen through the core's options: a seek forward runs on
// instead of replaying, and while it seeks the show hands control back to
// the browser now and then.
#pragma once
#include <string>
#include <string_view>

#include "web/page_devices.h"

namespace web {

// Why the address's settings cannot start the show, or empty.
std::string PageSettingsProblem(std::string_view query, std::string_view local_clock);

// True when the address holds the picture at its start (paused=1).
bool PageStartsPaused(std::string_view query, std::string_view local_clock);

// Takes a key from the browser; false when the show leaves it to the browser.
bool QueuePageKey(const PageKeyEvent& key);

// Paints the look of the picture shown again, at the size the page now
// shows it.
void RepaintPageLook();

// Takes what the pointer or a finger did over the show.
void QueuePagePointer(const PagePointerEvent& event);

// The label of the part start nearest `fraction` of the seek bar, within
// `reach` of it ("part 14 Hyperbola, 1:37"), or "".
std::string ChapterNearOnBar(double fraction, double reach);

// Every control with its keys: "keys<TAB>what it does" a line.
std::string HelpTable();

// Composes the song into the DOS folder ahead of the survey and the run
// (which compose it themselves otherwise).
void PrepareShow();

// Finds the show's parts and length for these settings ahead of the run
// (while the cover waits for a click); RunPageShow then needs no survey.
void SurveyPageShow(std::string_view query, std::string_view local_clock);

// Composes the song into the DOS folder while the page waits for its
// click, so that the first run starts at once (it composes it otherwise).
void PrepareShow();

// Runs the show to its end (Esc, the end of the sequence, a run-time error)
// and returns its exit code; 2 for settings that cannot start it.
// `local_clock` is the viewer's time of day as HH:MM:SS, the clock's
// default; `audio_rate` 0 means no sound. `again` ("watch again") starts
// where the address says, playing even where it says paused.
int RunPageShow(std::string_view query, std::string_view local_clock, double audio_rate, bool again);

}  // namespace web
