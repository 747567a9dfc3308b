#pragma once
// A window onto a rectangle of another bitmap: its pixel (0, 0) is the
// rectangle's top-left pixel, its size the rectangle's, its rows the other
// bitmap's rows. Drawing into it with coordinates moved by the rectangle's
// top-left draws into the other bitmap clipped to the rectangle, so every
// raster operation clips to the graphics context's draw rect exactly as it
// clips to a bitmap's edges.
#include "framework/IRECT.h"
#include "raster/RAS_IBitmap.h"

class IClipBitmap : public RAS_IBitmap {
public:
    IClipBitmap() = default;

    // [main thread] rect is cut to the target's area; a null target or an
    // empty cut gives a 0 x 0 view without pixels. The view holds the
    // target's pixel pointer: set it again after the target is resized.
    void SetTarget(RAS_IBitmap* target, const IRECT& rect);
    int OffsetX() const { return mArea.L; }
    int OffsetY() const { return mArea.T; }

    RAS_pixel* getBits() override { return mBits; }
    int getWidth() override { return mArea.W(); }
    int getHeight() override { return mArea.H(); }
    int getRowSpan() override { return mRowSpan; }
    // The view cannot change its size.
    bool resize(int w, int h) override { return false; }

private:
    RAS_pixel* mBits = nullptr;
    IRECT mArea;
    int mRowSpan = 0;
};
