#include "raster/RAS_Fill.h"

#include "raster/RAS_DrawOps.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

bool RAS_ClipRectSpan(RAS_IBitmap* dest, int x, int y, int w, int h, RAS_RectSpan* out) {
    if (!dest) return false;
    RAS_pixel* bits = dest->getBits();
    const int width = dest->getWidth();
    const int height = dest->getHeight();
    const int span = dest->getRowSpan();
    if (!bits || span == 0 || width <= 0 || height <= 0) return false;
    // 64 bits: a negative x or y shortens w or h without overflowing.
    int64_t left = x, top = y, right = static_cast<int64_t>(x) + w,
            bottom = static_cast<int64_t>(y) + h;
    left = std::max<int64_t>(left, 0);
    top = std::max<int64_t>(top, 0);
    right = std::min<int64_t>(right, width);
    bottom = std::min<int64_t>(bottom, height);
    if (left >= width || top >= height || right <= left || bottom <= top) return false;
    x = static_cast<int>(left);
    y = static_cast<int>(top);
    w = static_cast<int>(right - left);
    h = static_cast<int>(bottom - top);
    const bool flipped = dest->isFlipped();
    out->first = RAS_RowAt(bits, span, height, flipped, y) + x;
    out->step = flipped ? -span : span;
    out->w = w;
    out->h = h;
    return true;
}

namespace {

// One plotter over every pixel of the rectangle.
template <class Plot> void PlotRect(const RAS_RectSpan& s, const Plot& plot) {
    RAS_pixel* row = s.first;
    for (int j = 0; j < s.h; ++j, row += s.step) {
        for (int i = 0; i < s.w; ++i) plot(row + i);
    }
}
// The colour written whole: a plain row fill, which the library vectorises.
void PlotRect(const RAS_RectSpan& s, const RAS_PlotColour& plot) {
    RAS_pixel* row = s.first;
    for (int j = 0; j < s.h; ++j, row += s.step) std::fill_n(row, s.w, plot.c);
}

// Areas from which a per-channel lookup table pays for its 256 operator calls.
constexpr int kTableMinPixels = 512;

// A per-channel operator at a fixed source and weight maps each channel value
// to one result, so a fill can look the four results up instead of running
// the operator per pixel; the table is built by that operator itself, so the
// results are identical. HSV adjust mixes the channels and never uses it.
template <class Op> struct ChannelTable {
    uint8_t result[4][256]; // byte lane (blue, green, red, alpha), channel value

    ChannelTable(int r, int g, int b, int a, int ia) {
        for (int v = 0; v < 256; ++v) {
            RAS_pixel p = RAS_pixel(v) * 0x01010101u;
            Op::Apply(&p, r, g, b, a, ia);
            for (int lane = 0; lane < 4; ++lane) result[lane][v] = uint8_t(p >> (8 * lane));
        }
    }
    RAS_pixel operator()(RAS_pixel p) const {
        return RAS_pixel(result[0][p & 0xff]) | RAS_pixel(result[1][(p >> 8) & 0xff]) << 8 |
               RAS_pixel(result[2][(p >> 16) & 0xff]) << 16 | RAS_pixel(result[3][p >> 24]) << 24;
    }
};

// The operator over the rectangle with the colour's red, green and blue and
// ia as the alpha channel's source.
template <class Op> void FillRows(const RAS_RectSpan& s, RAS_pixel colour, int ia) {
    const int r = RAS_Red(colour), g = RAS_Green(colour), b = RAS_Blue(colour);
    if (!std::is_same<Op, RAS_OpHSV>::value && s.w * static_cast<int64_t>(s.h) >= kTableMinPixels) {
        const ChannelTable<Op> table(r, g, b, ia, ia);
        PlotRect(s, [&table](RAS_pixel* p) { *p = table(*p); });
        return;
    }
    // ia itself (up to 256) is the alpha source, which a pixel's byte cannot hold.
    PlotRect(s, [=](RAS_pixel* p) { Op::Apply(p, r, g, b, ia, ia); });
}

} // namespace

void RAS_FillRect(RAS_IBitmap* dest, int x, int y, int w, int h, RAS_pixel colour, float alpha,
                  int mode) {
    if (!dest) return;
    RAS_ExtFillRect request = {x, y, w, h, colour, alpha, mode};
    if (RAS_TryHook(dest, RAS_EXT_FILLRECT, &request)) return;
    if (mode & RAS_MODE_USE_SOURCE_ALPHA) alpha *= static_cast<float>((colour >> 24) / 255.0);
    RAS_RectSpan s;
    if (!RAS_ClipRectSpan(dest, x, y, w, h, &s)) return;
    const int ia = RAS_AlphaToWeight(alpha);
    if (ia == 0) return;
    if (RAS_DispatchQuarterCopy(colour, ia, mode, [&](const auto& plot) { PlotRect(s, plot); })) {
        return;
    }
    RAS_DispatchMode(mode, [&](auto op) { FillRows<decltype(op)>(s, colour, ia); });
}

void RAS_Clear(RAS_IBitmap* dest, RAS_pixel colour) {
    if (!dest) return;
    RAS_ExtClear request = {colour};
    if (RAS_TryHook(dest, RAS_EXT_CLEAR, &request)) return;
    RAS_RectSpan s;
    if (!RAS_ClipRectSpan(dest, 0, 0, dest->getWidth(), dest->getHeight(), &s)) return;
    PlotRect(s, RAS_PlotColour{colour});
}

void RAS_ClearRect(RAS_IBitmap* dest, int x, int y, int w, int h, RAS_pixel andmask,
                   RAS_pixel orbits) {
    RAS_RectSpan s;
    if (!RAS_ClipRectSpan(dest, x, y, w, h, &s)) return;
    PlotRect(s, [andmask, orbits](RAS_pixel* p) { *p = (*p & andmask) | orbits; });
}

namespace {

// 16.16 fixed point of value x scale, limited to +-2^28 (4096 channel units)
// so that the conversion is defined and a walk over 2^31 columns and rows
// cannot overflow 64 bits.
int64_t Fixed(float value, double scale) {
    const double limit = 268435456.0;
    const double v =
        std::max(-limit, std::min(limit, static_cast<double>(value) * scale * 65536.0));
    return static_cast<int64_t>(v);
}

int ChannelOf(int64_t fixed, int lo, int hi) {
    return static_cast<int>(std::max<int64_t>(lo, std::min<int64_t>(hi, fixed / 65536)));
}

struct OpCopyClamped {
    static void Apply(RAS_pixel* p, int r, int g, int b, int a, int ia) {
        RAS_CombineCopyClamped(p, r, g, b, a, ia);
    }
};

// Per-channel gradient state in 16.16: value at the row start, change per
// column and per row; index 0 red, 1 green, 2 blue, 3 alpha (the weight).
struct Gradient {
    int64_t start[4], dx[4], dy[4];
};

template <class Op> void GradRows(const RAS_RectSpan& s, Gradient gr) {
    RAS_pixel* row = s.first;
    for (int j = 0; j < s.h; ++j, row += s.step) {
        int64_t v[4] = {gr.start[0], gr.start[1], gr.start[2], gr.start[3]};
        for (int i = 0; i < s.w; ++i) {
            const int w = ChannelOf(v[3], 0, 256);
            Op::Apply(row + i, ChannelOf(v[0], -4096, 4096), ChannelOf(v[1], -4096, 4096),
                      ChannelOf(v[2], -4096, 4096), w, w);
            for (int c = 0; c < 4; ++c) v[c] += gr.dx[c];
        }
        for (int c = 0; c < 4; ++c) gr.start[c] += gr.dy[c];
    }
}

} // namespace

void RAS_GradRect(RAS_IBitmap* dest, int x, int y, int w, int h, float r, float g, float b, float a,
                  float dxr, float dxg, float dxb, float dxa, float dyr, float dyg, float dyb,
                  float dya, int mode) {
    const float start[4] = {r, g, b, a}, dx[4] = {dxr, dxg, dxb, dxa}, dy[4] = {dyr, dyg, dyb, dya};
    Gradient gr;
    for (int c = 0; c < 4; ++c) {
        const double scale = c == 3 ? 256.0 : 255.0;
        gr.start[c] = Fixed(start[c], scale);
        gr.dx[c] = Fixed(dx[c], scale);
        gr.dy[c] = Fixed(dy[c], scale);
        // Columns and rows cut off on the left and top still advance the values.
        if (x < 0) gr.start[c] += gr.dx[c] * -static_cast<int64_t>(x);
        if (y < 0) gr.start[c] += gr.dy[c] * -static_cast<int64_t>(y);
    }
    RAS_RectSpan s;
    if (!RAS_ClipRectSpan(dest, x, y, w, h, &s)) return;
    RAS_DispatchMode(mode, [&](auto op) {
        using Op = decltype(op);
        GradRows<std::conditional_t<std::is_same<Op, RAS_OpCopy>::value, OpCopyClamped, Op>>(s, gr);
    });
}
