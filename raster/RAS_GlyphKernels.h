#pragma once
// The row kernels of cached-font text: an 8-bit coverage map combined with
// a colour into a bitmap's pixels, one kernel per style and operator.
// [any thread] no allocation, no locks; a bitmap is drawn by one thread at a time.
//
// Pixels are 0xAARRGGBB. The source of every operator is the colour's red,
// green and blue with alpha 255; the operator is the one of the mode's low
// byte (RAS_Combine.h), nothing is drawn for a low byte above 5. Pixels
// whose coverage is 0 are left alone. ia = trunc(alpha x 256), alpha taken
// at most 256; a weight of 0 or less, or a NaN alpha, draws nothing.
//
//   style        colour                                  weight per pixel
//   mono         text                                    min(ia, 256)
//   outlined     coverage 255: text; otherwise effect    min(ia, 256)
//   antialiased  text                                    ia = 256: coverage + 1;
//                                                        else min(256, ia x coverage / 256)
//
// Mono and outlined at alpha exactly 1.0 in copy mode store the colour as a
// whole 32-bit value (its own alpha byte included) with no arithmetic.
#include "raster/RAS_Pixel.h"

#include <cstdint>

enum RAS_GlyphStyle { RAS_GLYPH_ANTIALIASED = 0, RAS_GLYPH_MONO = 1, RAS_GLYPH_OUTLINED = 2 };

// The visible cell of a map and the pixels it lands on; both already clipped.
struct RAS_GlyphCell {
    RAS_pixel* target;   // top-left target pixel
    intptr_t targetStep; // pixels to the row below (negative on flipped bitmaps)
    const uint8_t* map;  // top-left visible coverage byte
    int mapSpan;         // bytes from one map row to the next
    int width, height;
};

// The kernels. False when nothing was drawn for the weight or the mode.
bool RAS_DrawGlyphCell(const RAS_GlyphCell& cell, RAS_GlyphStyle style, RAS_pixel text,
                       RAS_pixel effect, float alpha, int mode);
// The same by the plain per-pixel rule, for tests.
bool RAS_DrawGlyphCellReference(const RAS_GlyphCell& cell, RAS_GlyphStyle style, RAS_pixel text,
                                RAS_pixel effect, float alpha, int mode);
