#include "raster/RAS_ScaledBlit.h"

#include "raster/RAS_Blit.h"
#include "raster/RAS_Hooks.h"
#include "raster/RAS_MemBitmap.h"
#include "raster/RAS_RowKernels.h"
#include "raster/RAS_Sampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Destination pixels sampled per call of the row kernel.
constexpr int kPiece = 256;
// Source coordinates beyond this magnitude cannot name a pixel; rejecting
// them keeps every 16.16 product within 64 bits.
constexpr double kMaxCoordinate = 1e9;

bool Usable(float v) {
    return std::isfinite(v) && std::fabs(v) <= kMaxCoordinate;
}

// One axis in 16.16: sample s_i = s + i x step for destination pixels
// dst + i, i < count. Skips the leading pixels whose samples lie outside the
// sampling bound 0..bound-1 (bound <= size, the source size) and cuts the
// count where they leave it again. A growing walk whose last sample would
// pass the source's end is first cut to (size x 65536 - s - 65536) div step
// pixels, which may end one pixel short of the exact fit. A step of 0
// samples one column throughout. False when nothing is left.
bool FitAxis(int64_t step, int64_t* s, int64_t* dst, int64_t* count, int64_t size, int64_t bound) {
    const int64_t end = bound * 65536; // first coordinate past the bound
    if (step >= 1) {
        if (*s < 0) {
            const int64_t k = (step - *s - 1) / step;
            *dst += k, *s += k * step, *count -= k;
        }
        const int64_t sizeEnd = size * 65536;
        const int64_t sizeFit = *s >= sizeEnd ? 0 : (sizeEnd - 1 - *s) / step + 1;
        if (*count > sizeFit) *count = std::min(*count, (sizeEnd - *s - 65536) / step);
        *count = *s >= end ? 0 : std::min(*count, (end - 1 - *s) / step + 1);
    } else if (step == 0) {
        if (*s < 0 || *s >= end) *count = 0;
    } else {
        if (*s >= end) {
            const int64_t k = (*s - end) / -step + 1;
            *dst += k, *s += k * step, *count -= k;
        }
        *count = *s < 0 ? 0 : std::min(*count, *s / -step + 1);
    }
    return *count >= 1;
}

// Averages the taps of a (2 r + 1)-square box centred on (cx, cy) that lie
// in the window, channel by channel, truncating.
RAS_pixel BoxAverage(const RAS_SampleWindow& w, int64_t cx, int64_t cy, int r) {
    uint32_t sum[4] = {0, 0, 0, 0};
    uint32_t taps = 0;
    for (int64_t y = std::max<int64_t>(0, cy - r); y <= std::min<int64_t>(w.S - 1, cy + r); ++y) {
        const RAS_pixel* row = w.row(y);
        for (int64_t x = std::max<int64_t>(0, cx - r); x <= std::min<int64_t>(w.R - 1, cx + r);
             ++x) {
            const RAS_pixel p = row[x];
            sum[0] += p & 0xff, sum[1] += (p >> 8) & 0xff, sum[2] += (p >> 16) & 0xff,
                sum[3] += p >> 24;
            ++taps;
        }
    }
    return RAS_pixel(sum[0] / taps) | RAS_pixel(sum[1] / taps) << 8 |
           RAS_pixel(sum[2] / taps) << 16 | RAS_pixel(sum[3] / taps) << 24;
}

enum class Sampling { Nearest, Bilinear, Box };

} // namespace

void RAS_ScaledBlit(RAS_IBitmap* dest, RAS_IBitmap* src, int dstx, int dsty, int dstw, int dsth,
                    float srcx, float srcy, float srcw, float srch, float alpha, int mode) {
    if (!dest || !src || dstw == 0 || dsth == 0 || alpha == 0.0f) return;
    // A negative source size from the caller has no meaning: only the
    // destination size mirrors.
    if (!(srcw >= 0.0f) || !(srch >= 0.0f)) return;
    if (!Usable(srcx) || !Usable(srcy) || !Usable(srcw) || !Usable(srch)) return;

    const bool bilinear = (mode & RAS_MODE_FILTER_MASK) == RAS_MODE_FILTER_BILINEAR;
    if (std::fabs(double(srcw) - dstw) < 0.001 && std::fabs(double(srch) - dsth) < 0.001) {
        const auto whole = [](double v) { return std::fabs(v - std::floor(v + 0.5)) <= 0.03; };
        if (!bilinear || (whole(srcx) && whole(srcy))) {
            RAS_BlitArea(dest, src, dstx, dsty, int(srcx + 0.5), int(srcy + 0.5), dstw, dsth, alpha,
                         mode);
            return;
        }
    }

    RAS_ExtScaledBlit request{src, dstx, dsty, dstw, dsth, srcx, srcy, srcw, srch, alpha, mode};
    if (RAS_TryHook(dest, RAS_EXT_SCALEDBLIT, &request)) return;
    if (!dest->getBits() || !src->getBits()) return;

    // Mirroring by a negative destination size.
    int64_t x0 = dstx, y0 = dsty, w = dstw, h = dsth;
    double sx0 = srcx, sy0 = srcy, sw = srcw, sh = srch;
    if (w < 0) sx0 += sw, sw = -sw, x0 += w, w = -w;
    if (h < 0) sy0 += sh, sh = -sh, y0 += h, h = -h;

    const double xstep = sw / double(w), ystep = sh / double(h);
    if (x0 < 0) sx0 -= double(x0) * xstep, w += x0, x0 = 0;
    if (y0 < 0) sy0 -= double(y0) * ystep, h += y0, y0 = 0;
    const int64_t destW = dest->getWidth(), destH = dest->getHeight();
    if (w < 1 || h < 1 || x0 >= destW || y0 >= destH) return;
    int64_t n = std::min(destW - x0, w), m = std::min(destH - y0, h);

    // Far off-source starts cannot reach a pixel; this bound keeps the 16.16
    // values and their products within 64 bits.
    if (std::fabs(sx0) > 1e12 || std::fabs(sy0) > 1e12) return;
    const int64_t xs = int64_t(xstep * 65536.0), ys = int64_t(ystep * 65536.0);
    int64_t sx = int64_t(sx0 * 65536.0), sy = int64_t(sy0 * 65536.0);
    // A mirrored walk starts on the source rectangle's far edge, the first
    // coordinate past its last pixel; one 16.16 unit back it starts inside,
    // so a mirrored picture keeps its first column and row.
    if (xs < 0) --sx;
    if (ys < 0) --sy;
    const int64_t R =
        std::min<int64_t>(src->getWidth(), int64_t(std::max(0.0, sw) + sx0 + 0.999999));
    const int64_t S =
        std::min<int64_t>(src->getHeight(), int64_t(std::max(0.0, sh) + sy0 + 0.999999));
    if (R < 1 || S < 1) return;
    // Afterwards every sample (and every box centre) lies in the window.
    if (!FitAxis(xs, &sx, &x0, &n, src->getWidth(), R) ||
        !FitAxis(ys, &sy, &y0, &m, src->getHeight(), S))
        return;

    const int ia = RAS_AlphaToWeight(alpha);
    if (ia == 0) return;
    RAS_RowKernel kernel = RAS_SelectRowKernel(mode, ia);
    if ((mode & (RAS_MODE_KERNEL_MASK | RAS_MODE_FILTER_MASK)) == RAS_MODE_COPY && ia == 128)
        kernel = RAS_RowHalve;
    if (!kernel) return;
    Sampling sampling = bilinear ? Sampling::Bilinear : Sampling::Nearest;
    int box = 0;
    if (bilinear && xstep >= 1.7 && ystep >= 1.7) {
        sampling = Sampling::Box;
        box = std::max(xs, ys) <= 0x30000 ? 1 : 2;
    }

    // Drawing onto the bitmap it samples: sample a copy of the window.
    RAS_MemBitmap copy;
    RAS_SampleWindow window{src->rowAt(0), src->rowStep(), int(R), int(S)};
    if (dest->getBits() == src->getBits()) {
        copy.resize(int(R), int(S));
        RAS_BlitArea(&copy, src, 0, 0, 0, 0, int(R), int(S), 1.0f, RAS_MODE_COPY);
        if (!copy.getBits()) return;
        window = {copy.rowAt(0), copy.rowStep(), int(R), int(S)};
    }

    // gather(s, t, count, samples) fills a piece of a row.
    const auto draw = [&](auto gather) {
        RAS_pixel samples[kPiece];
        RAS_pixel* first = dest->rowAt(int(y0)) + x0;
        const intptr_t rowStep = dest->rowStep();
        for (int64_t j = 0; j < m; ++j) {
            const int64_t t = sy + j * ys;
            RAS_pixel* row = first + j * rowStep;
            for (int64_t from = 0; from < n; from += kPiece) {
                const int count = int(std::min<int64_t>(kPiece, n - from));
                gather(sx + from * xs, t, count, samples);
                kernel(row + from, samples, count, ia);
            }
        }
    };
    // One loop per sampling path, so that no pixel decides which.
    if (sampling == Sampling::Nearest) {
        draw([&window, xs](int64_t s, int64_t t, int count, RAS_pixel* out) {
            for (int i = 0; i < count; ++i, s += xs) RAS_SampleNearest(window, s, t, out + i);
        });
    } else if (sampling == Sampling::Bilinear) {
        draw([&window, xs](int64_t s, int64_t t, int count, RAS_pixel* out) {
            RAS_SampleBilinearRow(window, s, xs, t, count, out);
        });
    } else {
        draw([&window, xs, box](int64_t s, int64_t t, int count, RAS_pixel* out) {
            for (int i = 0; i < count; ++i, s += xs)
                out[i] = BoxAverage(window, s >> 16, t >> 16, box);
        });
    }
}
