// The bitmaps of the dot-grid parts, column-major: element (c, r) is at
// c * rows + r. CaptionBitmap holds colours as bytes; TitleBitmap and
// CrossBitmap as words whose low byte is the colour.
#pragma once
#include <array>
#include <cstdint>

constexpr int kCaptionColumns = 26;
constexpr int kCaptionRows = 21;
constexpr int kTitleColumns = 36;
constexpr int kTitleRows = 12;
constexpr int kCrossColumns = 12;
constexpr int kCrossRows = 9;

extern const std::array<uint8_t, kCaptionColumns * kCaptionRows> CaptionBitmap;
extern const std::array<uint16_t, kTitleColumns * kTitleRows> TitleBitmap;
extern const std::array<uint16_t, kCrossColumns * kCrossRows> CrossBitmap;
