/*
 * Reads and writes single pixels and runs per-pixel operations over rectangles. Get and put first
 * offer the request to the bitmap's hook through RAS_TryHook and touch memory only when it is not
 * handled. The rectangle operations clip through RAS_ClipRectSpan and then walk rows by the span's
 * step. The fill sets runs row by row, going out from a seed column.
 */
#include "raster/RAS_PixelOps.h"

#include "raster/RAS_DrawOps.h"
#include "raster/RAS_Fill.h"

#include <algorithm>
#include <cstdint>

namespace {

// Address of (x, y), or null outside the bitmap or without pixels.
RAS_pixel* PixelAt(RAS_IBitmap* bitmap, int x, int y) {
    RAS_pixel* bits = bitmap->getBits();
    const int height = bitmap->getHeight();
    if (!bits || x < 0 || y < 0 || x >= bitmap->getWidth() || y >= height) return nullptr;
    // RAS_RowAt turns picture row y into the memory row, so flipped bitmaps are addressed
    // correctly here.
    return RAS_RowAt(bits, bitmap->getRowSpan(), height, bitmap->isFlipped(), y) + x;
}

} // namespace

RAS_pixel RAS_GetPixel(RAS_IBitmap* bitmap, int x, int y) {
    if (!bitmap) return 0;
    RAS_ExtGetPixel request = {x, y, 0};
    // A handled hook supplies the result itself, and the bitmap's memory is not read.
    if (RAS_TryHook(bitmap, RAS_EXT_GETPIXEL, &request)) return request.result;
    const RAS_pixel* p = PixelAt(bitmap, x, y);
    return p ? *p : 0;
}

void RAS_PutPixel(RAS_IBitmap* dest, int x, int y, RAS_pixel colour, float alpha, int mode) {
    if (!dest) return;
    RAS_ExtPutPixel request = {x, y, colour, alpha, mode};
    if (RAS_TryHook(dest, RAS_EXT_PUTPIXEL, &request)) return;
    RAS_pixel* p = PixelAt(dest, x, y);
    const int ia = RAS_AlphaToWeight(alpha);
    if (!p || ia == 0) return;
    // Copy at the weights 64, 128, 192 and 256 is blended by shifts here; any other case falls
    // through to the mode's general operator.
    if (RAS_DispatchQuarterCopy(colour, ia, mode, [p](const auto& plot) { plot(p); })) return;
    RAS_DispatchMode(mode, [&](auto op) { RAS_PlotOp<decltype(op)>(colour, ia)(p); });
}

namespace {

// Scale or addition x 256 as an int; limited so that the conversion is defined.
int64_t Times256(float value) {
    const double v = static_cast<double>(value) * 256.0;
    // The clamp to plus or minus 1e15 keeps the conversion to int64 defined for huge or infinite
    // scales.
    return static_cast<int64_t>(std::max(-1e15, std::min(1e15, v)));
}

} // namespace

void RAS_MultiplyAddRect(RAS_IBitmap* dest, int x, int y, int w, int h, float rs, float gs,
                         float bs, float as, float ra, float ga, float ba, float aa) {
    RAS_RectSpan s;
    if (!RAS_ClipRectSpan(dest, x, y, w, h, &s)) return;
    // Byte order of a pixel in memory: blue, green, red, alpha.
    const int64_t scale[4] = {Times256(bs), Times256(gs), Times256(rs), Times256(as)};
    const int64_t add[4] = {Times256(ba), Times256(ga), Times256(ra), Times256(aa)};
    RAS_pixel* row = s.first;
    for (int j = 0; j < s.h; ++j, row += s.step) {
        for (int i = 0; i < s.w; ++i) {
            RAS_pixel p = row[i], out = 0;
            for (int c = 0; c < 4; ++c) {
                // For example, scale 0.5 (128) and add 10 (2560) on a channel of 100 give v =
                // 15360, and 15360 >> 8 is 60.
                const int64_t v = add[c] + scale[c] * static_cast<int64_t>((p >> (8 * c)) & 0xff);
                // Values from 65536 upward would exceed 255 after the shift, so they saturate;
                // negative sums give 0.
                const RAS_pixel byte = v < 0 ? 0 : v < 65536 ? static_cast<RAS_pixel>(v >> 8) : 255;
                out |= byte << (8 * c);
            }
            row[i] = out;
        }
    }
}

void RAS_ProcessRect(RAS_IBitmap* dest, int x, int y, int w, int h, RAS_PixelCallback callback,
                     void* user) {
    RAS_RectSpan s;
    // The callback's return value is not consulted.
    if (!callback || !RAS_ClipRectSpan(dest, x, y, w, h, &s)) return;
    RAS_pixel* row = s.first;
    for (int j = 0; j < s.h; ++j, row += s.step) {
        for (int i = 0; i < s.w; ++i) callback(row + i, user);
    }
}

void RAS_SetAlphaFromColorMask(RAS_IBitmap* dest, RAS_pixel key) {
    RAS_RectSpan s;
    if (!dest || !RAS_ClipRectSpan(dest, 0, 0, dest->getWidth(), dest->getHeight(), &s)) return;
    RAS_pixel* row = s.first;
    for (int j = 0; j < s.h; ++j, row += s.step) {
        for (int i = 0; i < s.w; ++i) {
            const RAS_pixel p = row[i];
            // A matching pixel keeps its colour and gets alpha 0.
            row[i] = (p & 0xffffffu) == key ? p & 0xffffffu : p | 0xff000000u;
        }
    }
}

namespace {

// Sets the matching run through column x of one row; false when the pixel in
// column x itself does not match.
bool FillRowSpan(RAS_pixel* row, int width, int x, RAS_pixel target, RAS_pixel orbits,
                 RAS_pixel cmpmask, RAS_pixel andmask) {
    auto matches = [&](int i) { return (row[i] & cmpmask) == target; };
    auto set = [&](int i) { row[i] = orbits | (row[i] & andmask); };
    if (!matches(x)) return false;
    set(x);
    // Each run grows right, then left, until the edge or the first pixel that does not match;
    // column x is not tested again after it is set.
    for (int i = x + 1; i < width && matches(i); ++i) set(i);
    for (int i = x - 1; i >= 0 && matches(i); --i) set(i);
    return true;
}

} // namespace

void RAS_SimpleFill(RAS_IBitmap* dest, int x, int y, RAS_pixel orbits, RAS_pixel cmpmask,
                    RAS_pixel andmask) {
    if (!dest) return;
    const RAS_pixel* seed = PixelAt(dest, x, y);
    if (!seed) return;
    // The target is taken before any write, because the seed pixel itself is overwritten in the
    // first row.
    const RAS_pixel target = *seed & cmpmask;
    RAS_pixel* bits = dest->getBits();
    const int width = dest->getWidth(), height = dest->getHeight(), span = dest->getRowSpan();
    const bool flipped = dest->isFlipped();
    for (int j = y; j < height; ++j) {
        if (!FillRowSpan(RAS_RowAt(bits, span, height, flipped, j), width, x, target, orbits,
                         cmpmask, andmask))
            break;
    }
    // The upward pass starts one row above the seed, so row y is processed only once.
    for (int j = y - 1; j >= 0; --j) {
        if (!FillRowSpan(RAS_RowAt(bits, span, height, flipped, j), width, x, target, orbits,
                         cmpmask, andmask))
            break;
    }
}
