#pragma once
// The circle drawer shared by circles, filled circles and arcs: a midpoint
// circle (aliased) or a square-root walk with coverage weights
// (anti-aliased), outline or filled, written through clipped span and pixel
// plotters. [any thread] no allocation, no locks.
#include "raster/RAS_IBitmap.h"

// Drawing box in stored coordinates, right and bottom exclusive.
struct RAS_CircleBox {
    int left, top, right, bottom;
};

// Draws the circle of centre (cx, cy) (stored coordinates) and radius r at
// weight ia (1..256) with the mode's operator and the colour's own alpha
// byte as the alpha source; aliased copy writes the colour at ia 256 and the
// per-channel mean at ia 128. With clipTest false every pixel of the shape
// must lie inside dest (the caller checked a 2-pixel margin); with it, pixels
// outside box are skipped. Filled circles combine each pixel once. Radii
// below 1 draw their few pixels; nothing for a mode above 5.
void RAS_DrawCircleShape(RAS_IBitmap* dest, const RAS_CircleBox& box, bool clipTest,
                         RAS_pixel colour, int ia, int mode, bool antialias, bool filled, double cx,
                         double cy, double r);

// True when a circle of this centre and radius (picture coordinates) may
// touch a width x height bitmap: finite, a radius of 0 to 2^24, the centre
// within 2^30 and not more than the radius + 2 beyond any edge.
bool RAS_CircleMayTouch(int width, int height, float cx, float cy, float r);
