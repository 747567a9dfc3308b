#pragma once
// Shaping of a cached glyph's coverage map (width x height bytes, rows top
// first, packed): quarter turns and the one-bit effects.
// [any thread] no allocation, no locks.
#include <cstdint>

// Rotates the map a quarter turn in place; afterwards it is height x width
// (rows of `height` bytes). Clockwise: new row i, column j takes old row
// height - 1 - j, column i; anticlockwise: old row j, column width - 1 - i.
// scratch: at least width x height bytes, not overlapping the map.
void RAS_RotateGlyph(uint8_t* map, int width, int height, bool anticlockwise, uint8_t* scratch);

// Coverage above 130 becomes 255, the rest 0.
void RAS_ThresholdGlyph(uint8_t* map, int count);

// On a thresholded map, marks effect pixels 128: scanning rows top to bottom,
// columns left to right, a 0 next to ink (255) becomes 128. Shadow: the
// left, upper-left or upper neighbour is ink; outline: the upper, lower,
// left or right one. Marked pixels do not spread; outside the map is not ink.
void RAS_MarkGlyphEffect(uint8_t* map, int width, int height, bool shadow);
