// The two free figures of the cloud, drawn with integer arithmetic from the
// sine table: ShapeC, a heart in three nested outlines, and ShapeD, a smiling
// face. Their entries are ordered so that the flights between the figures
// read as a morph: the outer heart and the face's outline both run clockwise
// from the bottom, and entries 0..1049 (which LineShape lays out as a line
// from left to right) become the eyes and the smile, from left to right.
#pragma once
#include <cstdint>

#include "hidden/point_cloud.h"

// count points on the ellipse arc round (cx, cy) with half-axes rx, ry, from
// angle `from` towards `to` (tenths of a degree clockwise from the top; `to`
// itself left out), at entries start.., in screen coordinates.
void AddArc(int16_t cx, int16_t cy, int16_t rx, int16_t ry, int32_t from, int32_t to, uint16_t start, int16_t count,
            TargetShape shape);
// count points from (x1, y1) towards (x2, y2), end left out, at entries
// start.., in screen coordinates (no stretch).
void AddSegment(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t start, int16_t count, TargetShape shape);

// Both read SinTable; they run after BuildSinTable and before BuildLineShape.
void BuildShapeC();
void BuildShapeD();
