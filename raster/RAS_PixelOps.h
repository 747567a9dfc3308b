#pragma once
// Single-pixel access and per-pixel rectangle operations: get and put,
// multiply-add, a per-pixel callback, colour-key alpha and the column-span fill.
// [any thread] no allocation, no locks; a bitmap is drawn by one thread at a time.
// Pixels, mode words and rectangle clipping as in RAS_Fill.h; null bitmaps and
// bitmaps without pixels leave everything unchanged.
#include "raster/RAS_IBitmap.h"

// The pixel at picture position (x, y); 0 outside the bitmap or without pixels.
RAS_pixel RAS_GetPixel(RAS_IBitmap* bitmap, int x, int y);

// Combines colour into one pixel at weight trunc(alpha x 256): copy at 64,
// 128, 192 and 256 by whole-pixel shifts, otherwise the mode's operator with
// the colour's own alpha byte as the alpha source.
// RAS_MODE_USE_SOURCE_ALPHA is ignored. Nothing outside the bitmap.
void RAS_PutPixel(RAS_IBitmap* dest, int x, int y, RAS_pixel colour, float alpha, int mode);

// Per channel c' = (add + scale x c) / 256 limited to 0..255, with scale and
// add each trunc(value x 256) (add in channel units 0..255).
void RAS_MultiplyAddRect(RAS_IBitmap* dest, int x, int y, int w, int h, float rs, float gs,
                         float bs, float as, float ra, float ga, float ba, float aa);

// Called once per pixel of the clipped rectangle, rows top to bottom, each
// left to right, with the pixel's address and user. Nothing without callback.
typedef int (*RAS_PixelCallback)(RAS_pixel* pixel, void* user);
void RAS_ProcessRect(RAS_IBitmap* dest, int x, int y, int w, int h, RAS_PixelCallback callback,
                     void* user);

// Pixels whose low 24 bits equal key (the whole key is compared, so a key with
// an alpha byte matches nothing) get alpha 0; all others alpha 255.
void RAS_SetAlphaFromColorMask(RAS_IBitmap* dest, RAS_pixel key);

// Fills the spans that run through column x: from row y down, then from row
// y - 1 up, each row whose pixel in column x matches ((p & cmpmask) equals the
// seed's) is set to orbits | (p & andmask) left and right as far as its
// pixels match; the first row that does not match in column x ends that
// direction. Not a general flood fill.
void RAS_SimpleFill(RAS_IBitmap* dest, int x, int y, RAS_pixel orbits, RAS_pixel cmpmask,
                    RAS_pixel andmask);
