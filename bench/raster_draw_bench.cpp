// The editor's fills and shapes beside pixman doing the same pixels in the
// same run: a 536 x 315 rectangle filled at alpha 0.5 (ours: the whole-pixel
// shift blend; pixman: OVER of the solid colour at half alpha), at alpha 0.3
// (ours: the copy operator per channel) and opaque (pixman_fill), and a
// 64-point convex polygon of whole-pixel corners (pixman: the same corners,
// at their pixels' centres, as an aliased triangle fan composited OVER in
// the opaque colour, which sets the covered pixels only; SRC would clear the
// rest of the picture too). Prints the time ratios ours / pixman at the end,
// and how many pixels the two polygons set differently (edge pixels the two
// rules round apart: a few hundred of the disc's 60000).
//
// Our filled circle of radius 140 is timed alone: pixman has no circle, and
// a polygon standing in for it sets other pixels by other arithmetic, so a
// ratio would compare different work.
#include "bench/BenchTimes.h"
#include "raster/RAS_Circle.h"
#include "raster/RAS_Fill.h"
#include "raster/RAS_MemBitmap.h"
#include "raster/RAS_Polygon.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kWidth = 536, kHeight = 315;
constexpr RAS_pixel kColour = 0xff3060c0;
constexpr int kCorners = 64;
constexpr double kRadius = 140.0, kCentreX = 268.0, kCentreY = 157.0;

struct Screen {
    RAS_MemBitmap bitmap{kWidth, kHeight, 4};
    Screen() {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                bitmap.rowAt(y)[x] =
                    0xff000000u | RAS_pixel((x * 3) & 0xff) << 16 | RAS_pixel(y & 0xff);
    }
    pixman_image_t* Wrap() {
        return pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight,
                                        reinterpret_cast<uint32_t*>(bitmap.getBits()),
                                        bitmap.getRowSpan() * 4);
    }
};

template <class Draw> void Loop(benchmark::State& state, int pixels, Draw draw) {
    for (auto _ : state) {
        draw();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pixels);
}

// pixman's premultiplied 16-bit colour of kColour at alpha a.
pixman_color_t PixmanColour(double a) {
    auto channel = [a](int shift) { return uint16_t(((kColour >> shift) & 0xff) * 257 * a); };
    return {channel(16), channel(8), channel(0), uint16_t(65535 * a)};
}

void FillOurs(benchmark::State& state, float alpha) {
    Screen s;
    Loop(state, kWidth * kHeight,
         [&] { RAS_FillRect(&s.bitmap, 0, 0, kWidth, kHeight, kColour, alpha, RAS_MODE_COPY); });
}

void FillPixmanOver(benchmark::State& state, double alpha) {
    Screen s;
    pixman_image_t* dst = s.Wrap();
    const pixman_color_t colour = PixmanColour(alpha);
    const pixman_rectangle16_t rect = {0, 0, kWidth, kHeight};
    Loop(state, kWidth * kHeight,
         [&] { pixman_image_fill_rectangles(PIXMAN_OP_OVER, dst, &colour, 1, &rect); });
    pixman_image_unref(dst);
}

void BM_OursFillHalf(benchmark::State& state) {
    FillOurs(state, 0.5f);
}
BENCHMARK(BM_OursFillHalf);
void BM_PixmanFillHalfOver(benchmark::State& state) {
    FillPixmanOver(state, 0.5);
}
BENCHMARK(BM_PixmanFillHalfOver);
void BM_OursFillWeighted(benchmark::State& state) {
    FillOurs(state, 0.3f);
}
BENCHMARK(BM_OursFillWeighted);
void BM_PixmanFillWeightedOver(benchmark::State& state) {
    FillPixmanOver(state, 0.3);
}
BENCHMARK(BM_PixmanFillWeightedOver);
void BM_OursFillOpaque(benchmark::State& state) {
    FillOurs(state, 1.0f);
}
BENCHMARK(BM_OursFillOpaque);

void BM_PixmanFillOpaque(benchmark::State& state) {
    Screen s;
    Loop(state, kWidth * kHeight, [&] {
        pixman_fill(reinterpret_cast<uint32_t*>(s.bitmap.getBits()), s.bitmap.getRowSpan(), 32, 0,
                    0, kWidth, kHeight, kColour);
    });
}
BENCHMARK(BM_PixmanFillOpaque);

void Corner(int k, double* x, double* y) {
    *x = kCentreX + kRadius * std::cos(k * 6.283185307179586 / kCorners);
    *y = kCentreY + kRadius * std::sin(k * 6.283185307179586 / kCorners);
}

// The polygon's corners in whole pixels, the data both sides draw.
struct Polygon {
    int xs[kCorners], ys[kCorners];
    Polygon() {
        for (int k = 0; k < kCorners; ++k) {
            double x, y;
            Corner(k, &x, &y);
            xs[k] = int(std::lround(x));
            ys[k] = int(std::lround(y));
        }
    }
};

void DrawOursPolygon(Screen* s, const Polygon& p) {
    RAS_FillConvexPolygon(&s->bitmap, p.xs, p.ys, kCorners, kColour, 1.0f, RAS_MODE_COPY);
}

// pixman's drawing of a Polygon: a fan of triangles from the centre pixel,
// every corner at its pixel's centre, the opaque colour composited OVER
// through an a1 mask.
class PixmanPolygon {
public:
    explicit PixmanPolygon(const Polygon& p) : mColour(PixmanColour(1.0)) {
        mSrc = pixman_image_create_solid_fill(&mColour);
        auto point = [](int x, int y) {
            return pixman_point_fixed_t{pixman_double_to_fixed(x + 0.5),
                                        pixman_double_to_fixed(y + 0.5)};
        };
        const pixman_point_fixed_t centre = point(int(kCentreX), int(kCentreY));
        for (int k = 0; k < kCorners; ++k) {
            const int next = (k + 1) % kCorners;
            mFan[k] = {centre, point(p.xs[k], p.ys[k]), point(p.xs[next], p.ys[next])};
        }
    }
    ~PixmanPolygon() { pixman_image_unref(mSrc); }
    PixmanPolygon(const PixmanPolygon&) = delete;
    PixmanPolygon& operator=(const PixmanPolygon&) = delete;

    void Draw(pixman_image_t* dst) const {
        pixman_composite_triangles(PIXMAN_OP_OVER, mSrc, dst, PIXMAN_a1, 0, 0, 0, 0, kCorners,
                                   mFan);
    }

private:
    pixman_color_t mColour;
    pixman_image_t* mSrc;
    pixman_triangle_t mFan[kCorners];
};

void BM_OursPolygon(benchmark::State& state) {
    Screen s;
    const Polygon p;
    Loop(state, int(3.14159 * kRadius * kRadius), [&] { DrawOursPolygon(&s, p); });
}
BENCHMARK(BM_OursPolygon);

void BM_OursFillCircle(benchmark::State& state) {
    Screen s;
    Loop(state, int(3.14159 * kRadius * kRadius), [&] {
        RAS_FillCircle(&s.bitmap, float(kCentreX), float(kCentreY), float(kRadius), kColour, 1.0f,
                       RAS_MODE_COPY, false);
    });
}
BENCHMARK(BM_OursFillCircle);

void BM_PixmanTriangleFan(benchmark::State& state) {
    Screen s;
    pixman_image_t* dst = s.Wrap();
    const PixmanPolygon polygon{Polygon()};
    Loop(state, int(3.14159 * kRadius * kRadius), [&] { polygon.Draw(dst); });
    pixman_image_unref(dst);
}
BENCHMARK(BM_PixmanTriangleFan);

// Pixels our polygon and pixman's set differently, each drawn once on a
// fresh screen of kWidth x kHeight.
int PolygonPixelsApart() {
    Screen ours, theirs;
    const Polygon p;
    DrawOursPolygon(&ours, p);
    pixman_image_t* dst = theirs.Wrap();
    PixmanPolygon(p).Draw(dst);
    pixman_image_unref(dst);
    int apart = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            apart += ours.bitmap.rowAt(y)[x] != theirs.bitmap.rowAt(y)[x];
    return apart;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchsupport::PrintRatios(
        reporter,
        {
            {"fill at alpha 0.5, ours / pixman OVER", "BM_OursFillHalf", "BM_PixmanFillHalfOver"},
            {"fill at alpha 0.3, ours / pixman OVER", "BM_OursFillWeighted",
             "BM_PixmanFillWeightedOver"},
            {"opaque fill, ours / pixman_fill", "BM_OursFillOpaque", "BM_PixmanFillOpaque"},
            {"64-point polygon, ours / pixman a1 triangle fan", "BM_OursPolygon",
             "BM_PixmanTriangleFan"},
        });
    std::printf("64-point polygon, ours against pixman: %d of %d pixels set differently\n",
                PolygonPixelsApart(), kWidth * kHeight);
    benchmark::Shutdown();
    return 0;
}
