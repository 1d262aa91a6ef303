// The GF1's signal path for one voice: sample fetch with linear
// interpolation, address stepping with loops and the stop at the end, the
// logarithmic volume with its hardware ramp, and the pan attenuator.
//
// Models: 8-bit and 16-bit samples (16-bit addresses translated within their
// 256 KB bank), forward and backward play, loops and bidirectional loops, the
// stop bit and the roll-over bit at the end address, the IRQ pending bits
// (no interrupt line), a halted voice still putting out sample[pos] times its
// volume (the chip keeps reading the stopped address), ramps of N index steps
// every 1, 8, 64 or 512 frames between the bounds of registers 0x07/0x08,
// amplitude 2^((i - 4095) / 256) for index i (0 silent), and the
// attenuation table of the 16 pan positions. Leaves out: the chip's own
// rounding inside the interpolator and the attenuator (the sum is computed in
// floating point), and the DAC's analogue behaviour.
#pragma once
#include <cstdint>

#include "machine/gf1_voice.h"

namespace machine {

// Adds `frames` output frames of the voice to `out` (interleaved left,
// right, in 16-bit sample units) and advances the voice by as many frames:
// the frame is put out with the state before the step. With `out` null
// (no one takes the sound) only the voice advances: its address, loops,
// stop and ramp exactly as when mixed, without touching a sample.
void Gf1MixVoice(Gf1Voice& voice, const uint8_t* dram, float* out, uint32_t frames);

// Volume control has just been written. A ramp begun past its bound snaps to
// the bound at once; `restart` (the ramp was halted before) starts the count
// to its first step afresh, while a rewrite of a running ramp (the driver
// writes the register twice) keeps its pace.
void Gf1BeginRamp(Gf1Voice& voice, bool restart);

// Linear gain of a volume index after `attenuation` index steps.
float Gf1Gain(uint16_t volume_index, uint16_t attenuation);
// Attenuation of the left channel at pan position p; the right channel uses
// position 15 - p.
uint16_t Gf1PanAttenuation(uint8_t pan);

}  // namespace machine
