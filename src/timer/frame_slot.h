// The retrace-locked frame slot: an Immediate timer slot that comes due just
// before each vertical retrace, waits for it to begin, re-phases itself from
// that moment and flashes DAC colour 0 with the notes the player started.
#pragma once
#include <cstdint>

// PIT counts from the end of one vertical retrace to the end of the next,
// measured until two measurements one frame apart agree within 2 counts.
uint16_t MeasureFramePeriod();
// The slot period for a frame period: 1/32 of a frame shorter, so the slot
// comes due just before the retrace it is meant for.
uint16_t SlotPeriodForFrame(uint16_t frame_period);
// MeasureFramePeriod, made into the slot period.
uint16_t FrameSlotPeriod();
// The slot handler: retrace lock, then BeatFlash.
void FrameSlotHandler();
// Colour 0 := grey from the sum of the instruments' NoteOnVolume bytes,
// which it clears. Without a loaded module it touches neither.
void BeatFlash();
