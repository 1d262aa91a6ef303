// Debug markers for the run report: which part runs, and each frame it
// completes. They cost the program nothing and change nothing it sees.
#pragma once
#include <cstdint>
#include <string_view>

void MarkPartStart(std::string_view name);
void MarkPartEnd();
void MarkFrame();
// A point of interest: a tag and three values, stamped with the present time.
void MarkEvent(uint16_t tag, uint16_t a, uint16_t b, uint16_t c);
