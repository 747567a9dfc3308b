#pragma once
// Shared pieces of the drawing kernels: one operator type per combine mode (so
// a kernel template holds no per-pixel mode switch), the dispatch from a mode
// word to those types, the whole-pixel shift blends of copy mode at quarter
// weights, row addressing and the plotters of the vector primitives.
// [any thread] no allocation, no locks; one drawer per bitmap.
#include "raster/RAS_Combine.h"
#include "raster/RAS_Hooks.h"
#include "raster/RAS_IBitmap.h"
#include "raster/RAS_Pixel.h"

#include <cstdint>

// Operator types: Apply(pixel, red, green, blue, alpha source, weight 0..256)
// combines in place with exactly the core operator of that mode.
struct RAS_OpCopy {
    static void Apply(RAS_pixel* p, int r, int g, int b, int a, int ia) {
        RAS_CombineCopy(p, r, g, b, a, ia);
    }
};
struct RAS_OpAdd {
    static void Apply(RAS_pixel* p, int r, int g, int b, int a, int ia) {
        RAS_CombineAdd(p, r, g, b, a, ia);
    }
};
struct RAS_OpDodge {
    static void Apply(RAS_pixel* p, int r, int g, int b, int a, int ia) {
        RAS_CombineDodge(p, r, g, b, a, ia);
    }
};
struct RAS_OpMultiply {
    static void Apply(RAS_pixel* p, int r, int g, int b, int a, int ia) {
        RAS_CombineMultiply(p, r, g, b, a, ia);
    }
};
struct RAS_OpOverlay {
    static void Apply(RAS_pixel* p, int r, int g, int b, int a, int ia) {
        RAS_CombineOverlay(p, r, g, b, a, ia);
    }
};
struct RAS_OpHSV {
    static void Apply(RAS_pixel* p, int r, int g, int b, int a, int ia) {
        RAS_HSVAdjustPixel(p, r, g, b, a, ia);
    }
};

// Calls f(op) with the operator type named by mode's low byte; returns false
// (calling nothing) for a low byte above 5.
template <class F> inline bool RAS_DispatchMode(int mode, F&& f) {
    switch (mode & 0xff) {
    case 0:
        f(RAS_OpCopy());
        return true;
    case 1:
        f(RAS_OpAdd());
        return true;
    case 2:
        f(RAS_OpDodge());
        return true;
    case 3:
        f(RAS_OpMultiply());
        return true;
    case 4:
        f(RAS_OpOverlay());
        return true;
    case 5:
        f(RAS_OpHSV());
        return true;
    default:
        return false;
    }
}

// Whole-pixel copy blends of colour c into pixel p; each term is shifted and
// byte-masked, so the results truncate (0.5 of white on black is 0x7f7f7f7f).
inline RAS_pixel RAS_BlendHalf(RAS_pixel c, RAS_pixel p) {
    return ((c >> 1) & 0x7f7f7f7fu) + ((p >> 1) & 0x7f7f7f7fu);
}
inline RAS_pixel RAS_BlendQuarter(RAS_pixel c, RAS_pixel p) {
    return ((c >> 2) & 0x3f3f3f3fu) + ((p >> 2) & 0x3f3f3f3fu) + ((p >> 1) & 0x7f7f7f7fu);
}
inline RAS_pixel RAS_BlendThreeQuarter(RAS_pixel c, RAS_pixel p) {
    return ((c >> 1) & 0x7f7f7f7fu) + ((c >> 2) & 0x3f3f3f3fu) + ((p >> 2) & 0x3f3f3f3fu);
}
// Exact per-channel mean (pixel + colour) / 2, the vector kernels' ia 128 copy.
inline RAS_pixel RAS_BlendMean(RAS_pixel c, RAS_pixel p) {
    return (c & p) + (((c ^ p) >> 1) & 0x7f7f7f7fu);
}

// Stored row of picture row y on a bottom-up bitmap, height - 1 - y, for any
// int y (limited to the int range instead of overflowing).
inline int RAS_FlipY(int height, int y) {
    const int64_t v = static_cast<int64_t>(height) - 1 - y;
    return static_cast<int>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}

// Address of picture row y (stored bottom-up on flipped bitmaps); bits and
// span as the bitmap reports them, y within 0..height-1.
inline RAS_pixel* RAS_RowAt(RAS_pixel* bits, int span, int height, bool flipped, int y) {
    return bits + static_cast<intptr_t>(flipped ? height - 1 - y : y) * span;
}

// Plotters of the vector kernels: a colour combined into one pixel, chosen
// once per primitive so that the walk holds no mode switch. The weighted call
// of RAS_PlotOp serves the anti-aliased walks (weight 0..256).
struct RAS_PlotColour {
    RAS_pixel c;
    void operator()(RAS_pixel* p) const { *p = c; }
};
struct RAS_PlotMean {
    RAS_pixel c;
    void operator()(RAS_pixel* p) const { *p = RAS_BlendMean(c, *p); }
};
struct RAS_PlotHalf {
    RAS_pixel c;
    void operator()(RAS_pixel* p) const { *p = RAS_BlendHalf(c, *p); }
};
struct RAS_PlotQuarter {
    RAS_pixel c;
    void operator()(RAS_pixel* p) const { *p = RAS_BlendQuarter(c, *p); }
};
struct RAS_PlotThreeQuarter {
    RAS_pixel c;
    void operator()(RAS_pixel* p) const { *p = RAS_BlendThreeQuarter(c, *p); }
};
template <class Op> struct RAS_PlotOp {
    int r, g, b, a, ia;
    RAS_PlotOp(RAS_pixel c, int weight)
        : r(RAS_Red(c)), g(RAS_Green(c)), b(RAS_Blue(c)), a(RAS_Alpha(c)), ia(weight) {}
    void operator()(RAS_pixel* p) const { Op::Apply(p, r, g, b, a, ia); }
    void operator()(RAS_pixel* p, int w) const { Op::Apply(p, r, g, b, a, w); }
};

// Calls f(plotter) with the plotter of an aliased vector primitive: in copy
// mode the colour itself at ia 256, the per-channel mean at ia 128 and the
// copy operator otherwise; the mode's operator in modes 1..5 (the colour's
// own alpha byte as the alpha source). False, calling nothing, for a low
// byte above 5.
template <class F> inline bool RAS_DispatchPlot(RAS_pixel colour, int ia, int mode, F&& f) {
    if ((mode & 0xff) == RAS_MODE_COPY && ia == 256) {
        f(RAS_PlotColour{colour});
        return true;
    }
    if ((mode & 0xff) == RAS_MODE_COPY && ia == 128) {
        f(RAS_PlotMean{colour});
        return true;
    }
    return RAS_DispatchMode(mode, [&](auto op) { f(RAS_PlotOp<decltype(op)>(colour, ia)); });
}

// Calls f(plotter) with the mode's weighted plotter of an anti-aliased
// primitive; false for a low byte above 5.
template <class F> inline bool RAS_DispatchWeighted(RAS_pixel colour, int mode, F&& f) {
    return RAS_DispatchMode(mode, [&](auto op) { f(RAS_PlotOp<decltype(op)>(colour, 0)); });
}

// Calls f(plotter) with the whole-pixel shift plotter of copy mode at the
// quarter weights 64, 128, 192 and 256 (the colour's alpha byte blended like
// the others); false, calling nothing, for any other mode or weight.
template <class F> inline bool RAS_DispatchQuarterCopy(RAS_pixel colour, int ia, int mode, F&& f) {
    if ((mode & 0xff) != RAS_MODE_COPY) return false;
    switch (ia) {
    case 64:
        f(RAS_PlotQuarter{colour});
        return true;
    case 128:
        f(RAS_PlotHalf{colour});
        return true;
    case 192:
        f(RAS_PlotThreeQuarter{colour});
        return true;
    case 256:
        f(RAS_PlotColour{colour});
        return true;
    default:
        return false;
    }
}
