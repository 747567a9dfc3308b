#include "raster/RAS_DeltaWalk.h"

#include "raster/RAS_Blit.h"
#include "raster/RAS_Combine.h"
#include "raster/RAS_MemBitmap.h"
#include "raster/RAS_Sampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// Bounds that keep every 16.16 sum of the walk within 64 bits (skips of up
// to 2^31 pixels, a destination of at most 2^29 pixels): positions within
// 2^30 pixels, steps within 2^13 pixels per pixel. A row whose per-pixel
// steps have grown past that bound (by their per-row changes) is not drawn.
constexpr double kMaxPosition = 1073741824.0;
constexpr double kMaxStep = 8192.0;
constexpr int64_t kMaxFixedStep = int64_t(8192) << 16;

bool Within(double v, double limit) {
    return std::isfinite(v) && std::fabs(v) <= limit;
}

int64_t Fixed(double v) {
    return int64_t(v * 65536.0);
}

// A walk with its alpha in 16.16 (constant when the alpha steps are 0).
struct Walk {
    int64_t s, t, dsdx, dtdx, dsdy, dtdy, dsdxdy, dtdxdy;
    int64_t a, dadx, dady, dadxdy;
};

// Clips the destination rectangle, enters the source window and runs
// pixel(destination pixel, sample, alpha16) for every sample inside it.
template <class Pixel>
void Run(RAS_IBitmap* dest, RAS_IBitmap* src, int dstx, int dsty, int dstw, int dsth,
         const RAS_SourceLimits& limits, const RAS_DeltaSteps& st, const double (&alpha)[4],
         bool bilinear, Pixel pixel) {
    if (!dest || !src || !dest->getBits() || !src->getBits() || dstw < 1 || dsth < 1) return;
    for (double v : {st.s0, st.t0, limits.left, limits.top, limits.right, limits.bottom})
        if (!Within(v, kMaxPosition)) return;
    for (double v : {st.dsdx, st.dtdx, st.dsdy, st.dtdy, st.dsdxdy, st.dtdxdy})
        if (!Within(v, kMaxStep)) return;
    for (double v : alpha)
        if (!Within(v, kMaxStep)) return;

    // The source window.
    const int64_t left = int64_t(limits.left), top = int64_t(limits.top);
    const int64_t R = int64_t(limits.right) - left, S = int64_t(limits.bottom) - top;
    if (R <= 0 || S <= 0 || left < 0 || top < 0) return;

    // The destination rectangle clipped to dest: cols skipped at the left,
    // rows at the top.
    const int64_t x0 = std::max<int64_t>(dstx, 0), y0 = std::max<int64_t>(dsty, 0);
    const int64_t skipCols = x0 - dstx, skipRows = y0 - dsty;
    const int64_t w = std::min<int64_t>(int64_t(dstx) + dstw, dest->getWidth()) - x0;
    const int64_t h = std::min<int64_t>(int64_t(dsty) + dsth, dest->getHeight()) - y0;
    if (w <= 0 || h <= 0) return;

    Walk k{Fixed(st.s0 - double(left)),
           Fixed(st.t0 - double(top)),
           Fixed(st.dsdx),
           Fixed(st.dtdx),
           Fixed(st.dsdy),
           Fixed(st.dtdy),
           Fixed(st.dsdxdy),
           Fixed(st.dtdxdy),
           Fixed(alpha[0]),
           Fixed(alpha[1]),
           Fixed(alpha[2]),
           Fixed(alpha[3])};
    k.s += skipRows * k.dsdy, k.t += skipRows * k.dtdy;
    k.dsdx += skipRows * k.dsdxdy, k.dtdx += skipRows * k.dtdxdy;
    k.a += skipRows * k.dady, k.dadx += skipRows * k.dadxdy;

    // Drawing onto the bitmap it samples: sample a copy of the window.
    RAS_MemBitmap copy;
    RAS_SampleWindow window{src->rowAt(int(top)) + left, src->rowStep(), int(R), int(S)};
    if (dest->getBits() == src->getBits()) {
        copy.resize(int(R), int(S));
        RAS_BlitArea(&copy, src, 0, 0, int(left), int(top), int(R), int(S), 1.0f, RAS_MODE_COPY);
        if (!copy.getBits()) return;
        window = {copy.rowAt(0), copy.rowStep(), int(R), int(S)};
    }

    const auto walk = [&](auto sample) {
        for (int64_t j = 0; j < h; ++j) {
            if (std::max({std::llabs(k.dsdx), std::llabs(k.dtdx), std::llabs(k.dadx)}) <=
                kMaxFixedStep) {
                RAS_pixel* row = dest->rowAt(int(y0 + j)) + x0;
                int64_t s = k.s + skipCols * k.dsdx, t = k.t + skipCols * k.dtdx,
                        a = k.a + skipCols * k.dadx;
                for (int64_t i = 0; i < w; ++i, s += k.dsdx, t += k.dtdx, a += k.dadx) {
                    RAS_pixel p;
                    if (sample(window, s, t, &p)) pixel(row + i, p, a);
                }
            }
            k.s += k.dsdy, k.t += k.dtdy, k.dsdx += k.dsdxdy, k.dtdx += k.dtdxdy;
            k.a += k.dady, k.dadx += k.dadxdy;
        }
    };
    // One loop per sampling path, so that no pixel decides which.
    if (bilinear)
        walk(RAS_SampleBilinear);
    else
        walk(RAS_SampleNearest);
}

bool Bilinear(int mode) {
    return (mode & RAS_MODE_FILTER_MASK) == RAS_MODE_FILTER_BILINEAR;
}

} // namespace

RAS_SourceLimits RAS_SourceLimitsFor(RAS_IBitmap* src, bool clip, double srcx, double srcy,
                                     double srcw, double srch) {
    const double width = src ? src->getWidth() : 0, height = src ? src->getHeight() : 0;
    if (!clip) return {0, 0, width, height};
    return {std::max(srcx, 0.0), std::max(srcy, 0.0), std::min(srcx + srcw, width),
            std::min(srcy + srch, height)};
}

void RAS_DeltaWalk(RAS_IBitmap* dest, RAS_IBitmap* src, int dstx, int dsty, int dstw, int dsth,
                   const RAS_SourceLimits& limits, const RAS_DeltaSteps& steps, float alpha,
                   int mode) {
    const int ia = RAS_AlphaToWeight(alpha);
    if (ia == 0) return;
    const RAS_Combiner op = RAS_SelectPixelOperator(mode, ia);
    if (!op) return;
    const double constant[4] = {0, 0, 0, 0};
    Run(dest, src, dstx, dsty, dstw, dsth, limits, steps, constant, Bilinear(mode),
        [op, ia](RAS_pixel* d, RAS_pixel p, int64_t) {
            op(d, RAS_Red(p), RAS_Green(p), RAS_Blue(p), RAS_Alpha(p), ia);
        });
}

void RAS_DeltaWalkAlpha(RAS_IBitmap* dest, RAS_IBitmap* src, int dstx, int dsty, int dstw, int dsth,
                        const RAS_SourceLimits& limits, const RAS_DeltaSteps& steps, double a0,
                        double dadx, double dady, double dadxdy, int mode) {
    const int op = mode & RAS_MODE_MASK;
    if (op >= RAS_MODE_OPERATOR_COUNT) return;
    const RAS_Combiner combine = RAS_CombinerTable[op];
    const double alpha[4] = {a0, dadx, dady, dadxdy};
    Run(dest, src, dstx, dsty, dstw, dsth, limits, steps, alpha, Bilinear(mode),
        [combine](RAS_pixel* d, RAS_pixel p, int64_t a) {
            // alpha x 256 is the 16.16 alpha >> 8; outside 0..1 it is clamped.
            const int ia = int(std::clamp<int64_t>(a >> 8, 0, RAS_WEIGHT_FULL));
            combine(d, RAS_Red(p), RAS_Green(p), RAS_Blue(p), RAS_Alpha(p), ia);
        });
}
