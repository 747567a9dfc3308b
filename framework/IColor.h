#pragma once
// A colour of the GUI: alpha, red, green and blue, each 0..255.
#include "raster/RAS_Pixel.h"

struct IColor {
    int A = 255, R = 0, G = 0, B = 0;

    IColor() = default;
    IColor(int a, int r, int g, int b) : A(a), R(r), G(g), B(b) {}

    // The raster pixel 0xAARRGGBB, each component taken modulo 256.
    RAS_pixel ToPixel() const { return RAS_MakePixel(R, G, B, A); }
    // The colour of a raster pixel.
    static IColor FromPixel(RAS_pixel p) {
        return IColor(RAS_Alpha(p), RAS_Red(p), RAS_Green(p), RAS_Blue(p));
    }

    bool operator==(const IColor& o) const { return A == o.A && R == o.R && G == o.G && B == o.B; }
    bool operator!=(const IColor& o) const { return !(*this == o); }
};

// Named colours (A, R, G, B).
inline const IColor COLOR_TRANSPARENT(0, 0, 0, 0);
inline const IColor COLOR_BLACK(255, 0, 0, 0);
inline const IColor COLOR_GRAY(255, 127, 127, 127);
inline const IColor COLOR_WHITE(255, 255, 255, 255);
inline const IColor COLOR_RED(255, 255, 0, 0);
inline const IColor COLOR_GREEN(255, 0, 255, 0);
inline const IColor COLOR_BLUE(255, 0, 0, 255);
inline const IColor COLOR_YELLOW(255, 255, 255, 0);
inline const IColor COLOR_ORANGE(255, 255, 127, 0);
inline const IColor DEFAULT_TEXT_COLOR = COLOR_BLACK;
inline const IColor DEFAULT_TEXT_ENTRY_BGCOLOR = COLOR_WHITE;
inline const IColor DEFAULT_TEXT_ENTRY_FGCOLOR = COLOR_BLACK;
