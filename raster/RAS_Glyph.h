#pragma once
// Drawing an 8-bit alpha map (a glyph or coverage map) in one colour.
// [any thread] no allocation, no locks; a bitmap is drawn by one thread at a time.
#include "raster/RAS_IBitmap.h"

#include <cstdint>

// Draws map (height rows of width bytes, rows span bytes apart) with its top
// left at picture position (x, y). Each map value m != 0 combines the colour's
// four bytes into its pixel by the mode's operator at weight (ia x m) / 256,
// ia = trunc(alpha x 256) (so m 255 at alpha 1.0 weighs 255, not 256); m = 0
// leaves the pixel. Clipped to the bitmap; nothing for a
// zero weight or a mode whose low byte is above 5.
void RAS_DrawGlyphEx(RAS_IBitmap* dest, int x, int y, RAS_pixel colour, const uint8_t* map,
                     int width, int span, int height, float alpha, int mode);
// As RAS_DrawGlyphEx with span = width.
void RAS_DrawGlyph(RAS_IBitmap* dest, int x, int y, RAS_pixel colour, const uint8_t* map, int width,
                   int height, float alpha, int mode);
