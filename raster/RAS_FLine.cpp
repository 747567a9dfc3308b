/*
 * Draws lines with float end points. RAS_FLine drops non-finite input, limits coordinates and
 * hands aliased lines to RAS_Line. For anti-aliased lines it flips y on bottom-up bitmaps, clips
 * one pixel short and picks a weighted plotter once by mode. FloatWalk then splits each major-axis
 * step between two pixels on the minor axis.
 */
#include "raster/RAS_FLine.h"

#include "raster/RAS_DrawOps.h"
#include "raster/RAS_Line.h"
#include "raster/RAS_LineClip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Keeps the int casts passed to RAS_Line within range.
constexpr float kCoordinateLimit = 1073741824.0f; // 2^30

float Limited(float v) {
    return std::max(-kCoordinateLimit, std::min(kCoordinateLimit, v));
}

// Sizes in 64 bits: a rectangle's may pass the int range.
bool ClipFloats(float* x1, float* y1, float* x2, float* y2, int64_t width, int64_t height) {
    return RAS_ClipCohenSutherland(
        x1, y1, x2, y2, static_cast<float>(width - 1), static_cast<float>(height - 1),
        [](float base, double num, float b1, float b2, double den) {
            // Runs in double so the product of num and the border difference keeps its precision
            // until it is rounded back to float.
            return static_cast<float>(base + num * (static_cast<double>(b2) - b1) / den);
        });
}

} // namespace

bool RAS_ClipFLine(float* x1, float* y1, float* x2, float* y2, int width, int height) {
    return ClipFloats(x1, y1, x2, y2, width, height);
}

bool RAS_ClipFLine(float* x1, float* y1, float* x2, float* y2, int left, int top, int right,
                   int bottom) {
    return RAS_ClipTranslated(x1, y1, x2, y2, left, top, right, bottom, ClipFloats);
}

namespace {

// The anti-aliased walk in stored coordinates on a clipped line.
template <class Plot>
void FloatWalk(RAS_pixel* bits, intptr_t span, int width, int height, double x1, double y1,
               double x2, double y2, int ia, const Plot& plot) {
    // Ties go to the x axis; the major difference is never smaller than the minor one.
    const bool xMajor = std::fabs(x2 - x1) >= std::fabs(y2 - y1);
    double ms = xMajor ? x1 : y1, me = xMajor ? x2 : y2, ns = xMajor ? y1 : x1,
           ne = xMajor ? y2 : x2;
    if (me < ms) {
        std::swap(ms, me);
        std::swap(ns, ne);
    }
    // E.g. ms 1.3 and me 4.7 give first 2 and count 3 (pixels 2, 3, 4); 1.2 to 1.8 gives count 0
    // and draws nothing.
    const double first = std::ceil(ms);
    const int count = static_cast<int>(std::floor(me) - first) + 1;
    if (count <= 0) return;
    // me > ms holds here: equal major coordinates would mean equal points, which RAS_FLine has
    // already returned on.
    const double slope = (ne - ns) / (me - ms);
    const double minor = (first - ms) * slope + ns;
    int p = static_cast<int>(minor);
    // E.g. minor 3.25 gives p 3 and fraction 16384.
    const double fraction = (minor - p) * 65536.0;
    int acc, dir;
    if (slope >= 0) {
        acc = static_cast<int>(fraction);
        dir = 1;
    } else {
        // Walking toward smaller minor coordinates: start one pixel further,
        // with the fraction measured from that side.
        ++p;
        // E.g. minor 3.25 with a negative slope gives p 4 and acc 65535 - 16384 = 49151.
        acc = 0xffff - static_cast<int>(fraction);
        dir = -1;
    }
    // |slope| <= 1, so step <= 0x10000 and each step carries into p at most once.
    const int step = static_cast<int>(std::fabs(slope) * 65536.0);
    auto put = [&](int major, int minorPos, int w) {
        const int x = xMajor ? major : minorPos, y = xMajor ? minorPos : major;
        // Coordinates are stored ones, so rows are addressed directly; the check also catches p +
        // dir leaving the bitmap.
        if (x >= 0 && x < width && y >= 0 && y < height) plot(bits + y * span + x, w);
    };
    int major = static_cast<int>(first);
    for (int i = 0; i < count; ++i, ++major) {
        const int f = acc >> 8;
        // E.g. acc 16384 gives f 64, near 191 and far 64; with ia 128 these become 95 and 32.
        const int near = ia == 256 ? 255 - f : ((255 - f) * ia) >> 8;
        const int far = ia == 256 ? f : (f * ia) >> 8;
        put(major, p, near);
        put(major, p + dir, far);
        acc += step;
        if (acc >= 0x10000) {
            p += dir;
            acc -= 0x10000;
        }
    }
}

} // namespace

void RAS_FLine(RAS_IBitmap* dest, float x1, float y1, float x2, float y2, RAS_pixel colour,
               float alpha, int mode, bool antialias) {
    if (!dest) return;
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return;
    x1 = Limited(x1);
    y1 = Limited(y1);
    x2 = Limited(x2);
    y2 = Limited(y2);
    if (!antialias) {
        // The float end points are truncated toward zero.
        RAS_Line(dest, static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2),
                 static_cast<int>(y2), colour, alpha, mode, false);
        return;
    }
    RAS_pixel* bits = dest->getBits();
    const int width = dest->getWidth(), height = dest->getHeight();
    if (!bits) return;
    // Converting to stored rows before clipping lets the walk address rows without flipping.
    if (dest->isFlipped()) {
        y1 = static_cast<float>(height - 1) - y1;
        y2 = static_cast<float>(height - 1) - y2;
    }
    if (!RAS_ClipFLine(&x1, &y1, &x2, &y2, width, height)) return;
    // A line clipped to a single point draws nothing.
    if (x1 == x2 && y1 == y2) return;
    const int ia = RAS_AlphaToWeight(alpha);
    if (ia == 0) return;
    // A mode whose low byte is above 5 draws nothing.
    RAS_DispatchWeighted(colour, mode, [&](const auto& plot) {
        FloatWalk(bits, dest->getRowSpan(), width, height, x1, y1, x2, y2, ia, plot);
    });
}
