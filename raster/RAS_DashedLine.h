#pragma once
// Dashed horizontal and vertical lines. [any thread] no allocation, no locks;
// a bitmap is drawn by one thread at a time. Coordinates, weights and modes
// as in RAS_Line.h.
#include "raster/RAS_IBitmap.h"

// From the end with the smaller coordinate, runs of pixelsOn drawn pixels
// alternate with runs of pixelsOff skipped ones; the far end point itself is
// never drawn (so a line of one pixel draws nothing). Lines that are neither
// horizontal nor vertical, and pixelsOn below 1, draw nothing; a negative
// pixelsOff counts as 0. Copy writes the colour at ia 256 and the per-channel
// mean at ia 128. The hook RAS_EXT_DASHEDLINE is asked first.
void RAS_DashedLine(RAS_IBitmap* dest, int x1, int y1, int x2, int y2, int pixelsOn, int pixelsOff,
                    RAS_pixel colour, float alpha, int mode, bool antialias);
