#pragma once
// Circle outlines and filled circles, aliased or anti-aliased.
// [any thread] no allocation, no locks; a bitmap is drawn by one thread at a time.
//
// Centres and radii are floats in picture coordinates ((0, 0) top-left; on
// flipped bitmaps y is mapped to height - 1 - y). The weight is ia =
// trunc(alpha x 256); the colour's own alpha byte is the alpha source. Null
// or empty bitmaps, negative radii, a zero weight, modes above 5 and circles
// lying more than their radius + 2 pixels beyond an edge draw nothing.
#include "raster/RAS_IBitmap.h"

// The outline. Radii of exactly 1.5, 2, 2.5, 3, 3.5 and 4 are stamped from
// fixed coverage maps at (trunc(cx - r), trunc(cy - r)).
void RAS_Circle(RAS_IBitmap* dest, float cx, float cy, float r, RAS_pixel colour, float alpha,
                int mode, bool antialias);

// The filled disc; every pixel combined once (anti-aliased: the rim at its
// coverage weight).
void RAS_FillCircle(RAS_IBitmap* dest, float cx, float cy, float r, RAS_pixel colour, float alpha,
                    int mode, bool antialias);
