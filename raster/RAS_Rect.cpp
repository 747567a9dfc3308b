#include "raster/RAS_Rect.h"

#include "raster/RAS_Fill.h"
#include "raster/RAS_Line.h"

void RAS_DrawRect(RAS_IBitmap* dest, int x, int y, int w, int h, RAS_pixel colour, float alpha,
                  int mode) {
    if (!dest) return;
    RAS_Line(dest, x, y, x + w, y, colour, alpha, mode, false);
    RAS_Line(dest, x + w, y, x + w, y + h, colour, alpha, mode, false);
    RAS_Line(dest, x + w, y + h, x, y + h, colour, alpha, mode, false);
    RAS_Line(dest, x, y + h, x, y, colour, alpha, mode, false);
}

void RAS_BorderedRect(RAS_IBitmap* dest, int x, int y, int w, int h, RAS_pixel fill,
                      RAS_pixel border, float alpha, int mode) {
    if (!dest) return;
    RAS_FillRect(dest, x + 1, y + 1, w - 1, h - 1, fill, alpha, mode);
    RAS_DrawRect(dest, x, y, w, h, border, alpha, mode);
}
