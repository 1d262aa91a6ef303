// The planar 320x480 screen of the hidden part: pixel (x, y) is the byte at
// y * 128 + x / 4 of plane x mod 4 in the window at A000; the first 80 bytes
// of each 128-byte line are shown.
#pragma once
#include <cstdint>

#include "hidden/point_cloud.h"

constexpr uint16_t kPlanarWidth = 320;
constexpr uint16_t kPlanarHeight = 480;
constexpr uint16_t kPlanarPitch = 128;                          // bytes per line in each plane
constexpr uint16_t kPlanarShownBytes = 80;                      // of each line
constexpr uint16_t kPlanarEnd = kPlanarHeight * kPlanarPitch;  // 61440 (0xF000)

// DAC entries first..last := table entries first..last (RGB triples), in one
// burst that the timer interrupt's beat flash cannot split.
void UploadDacRange(const uint8_t* table, uint16_t first, uint16_t last);
// Each of the first count particles moved by its step, then drawn in colour.
void MoveAndPlot(Particle* cloud, uint16_t count, uint8_t colour);
// Each of the first count particles drawn where it stands.
void PlotPoints(const Particle* cloud, uint16_t count, uint8_t colour);
// On `lines` lines from FadeCursor on, in all four planes: every pixel with
// (value + offset) mod 256 > 225 cleared. The cursor moves on by those lines.
void FadeTrails(uint16_t lines, uint8_t offset);
