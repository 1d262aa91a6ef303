// The inside view's texts: pattern cells, notes with cents, the lines of
// the panels. Everything the picture writes comes from here, so tests read
// the view as text.
#pragma once
#include <string>

#include "player/inside_view/inside_model.h"

namespace player {

// "C-4", "C#4"; "^^^" for a note off, "..." for no note.
std::string NoteText(uint8_t note);
// One cell, 13 characters: note, instrument, volume, effect and parameter
// ("C-4 01 40 A06", dots where a field is empty).
std::string CellText(const ModuleCell& cell);

// The nearest note to `rate_hz` for an instrument whose C-4 plays at
// `c4_rate`, with the cents it is off by ("C-4+00", "A#5-12"); "---" for
// no pitch.
std::string PitchText(double rate_hz, uint32_t c4_rate);

// The panels' lines.
std::string PositionText(const PatternPanel& p);  // order, pattern, row, speed, tempo
std::string PatternLineText(const PatternPanel& p, const PatternLine& line, int channels_shown);
std::string VoiceText(const VoiceLine& v);        // voice, channel, note, frequency, pan
std::string SlotName(const TimeLinePanel& t, int slot);
// The one letter an INT 8 mark carries: B, F, P, ! for busy, else the
// slot in lower-case hex (so slot 11 is no B).
char SlotLetter(const TimeLinePanel& t, int slot);
std::string TimeLineText(const TimeLinePanel& t);  // the BIOS tick rate and the flash's lag
std::string PartsText(const PartsPanel& p);

}  // namespace player
