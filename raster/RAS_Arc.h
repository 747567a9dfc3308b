#pragma once
// Arcs and rounded-rectangle outlines. [any thread] no allocation, no locks;
// a bitmap is drawn by one thread at a time. Coordinates, weights and modes
// as in RAS_Circle.h.
#include "raster/RAS_IBitmap.h"

// The part of the circle outline between two angles, in radians clockwise
// from the top (0 up, pi/2 right; the point at a is (cx + r sin a, cy - r cos
// a)), in either order. A span of 2 pi or more is the whole RAS_Circle. Drawn
// as up to five pieces, each the outline clipped to the box of a piece's end
// points within one quarter. Non-finite angles draw nothing.
void RAS_Arc(RAS_IBitmap* dest, float cx, float cy, float r, float a1, float a2, RAS_pixel colour,
             float alpha, int mode, bool antialias);

// The outline of (x, y, w, h) with quarter-circle corners of radius
// min(radius, w / 2, h / 2) (whole pixels): four lines and four arcs.
// Below a radius of 2 it is the plain RAS_DrawRect of the truncated values.
void RAS_RoundRect(RAS_IBitmap* dest, float x, float y, float w, float h, int radius,
                   RAS_pixel colour, float alpha, int mode, bool antialias);
