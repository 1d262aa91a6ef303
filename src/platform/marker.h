// Debug markers for the run report: which part runs, each frame it
// completes, points of interest, counts and states. They cost the program
// nothing and change nothing it sees.
#pragma once
#include <cstdint>
#include <string_view>

void MarkPartStart(std::string_view name);
void MarkPartEnd();
void MarkFrame();
// A point of interest: a tag and three values, stamped with the present time.
void MarkEvent(uint16_t tag, uint16_t a, uint16_t b, uint16_t c);
// One more of a countable thing: a tag and an index under it.
void MarkCount(uint16_t tag, uint16_t index = 0);
// The state the program is now in, under a tag.
void MarkState(uint16_t tag, uint16_t value);
