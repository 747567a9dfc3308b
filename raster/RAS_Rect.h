#pragma once
// Rectangle outlines. [any thread] no allocation, no locks; a bitmap is drawn
// by one thread at a time. Coordinates, weights and modes as in RAS_Line.h.
#include "raster/RAS_IBitmap.h"

// The outline from (x, y) to (x + w, y + h) inclusive: four aliased lines,
// so each corner is combined twice (w = h = 0 combines one pixel four times).
void RAS_DrawRect(RAS_IBitmap* dest, int x, int y, int w, int h, RAS_pixel colour, float alpha,
                  int mode);

// RAS_FillRect of (x + 1, y + 1, w - 1, h - 1) in fill, then RAS_DrawRect in
// border, both with the same alpha and mode.
void RAS_BorderedRect(RAS_IBitmap* dest, int x, int y, int w, int h, RAS_pixel fill,
                      RAS_pixel border, float alpha, int mode);
