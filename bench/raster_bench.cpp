// The editor's blits beside pixman doing the same pixels in the same run:
// the 536 x 315 background copied whole (ours: copy at alpha 1; pixman: SRC),
// a 100 x 100 knob frame with source alpha onto it (ours: the source-alpha
// copy at alpha 1; pixman: OVER of the premultiplied frame), and the
// background scaled 2x with bilinear sampling (ours: RAS_ScaledBlit with the
// filter; pixman: SRC through a bilinear scale transform). Prints the time
// ratios ours / pixman at the end.
#include "bench/BenchPixman.h"
#include "bench/BenchTimes.h"
#include "raster/RAS_Blit.h"
#include "raster/RAS_MemBitmap.h"
#include "raster/RAS_ScaledBlit.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kWidth = 536, kHeight = 315;
constexpr int kKnob = 100, kKnobFrames = 8;

// A background with some texture.
void PaintBackground(RAS_MemBitmap& bm) {
    for (int y = 0; y < bm.getHeight(); ++y)
        for (int x = 0; x < bm.getWidth(); ++x)
            bm.rowAt(y)[x] = 0xff000000u | RAS_pixel((x * 3) & 0xff) << 16 |
                             RAS_pixel((y * 5) & 0xff) << 8 | RAS_pixel((x ^ y) & 0xff);
}

// A strip of knob frames: an opaque disc with an antialiased rim on a
// transparent square, like the editor's knobs.
void PaintKnobs(RAS_MemBitmap& bm) {
    for (int y = 0; y < bm.getHeight(); ++y)
        for (int x = 0; x < bm.getWidth(); ++x) {
            const double dx = x % kKnob - kKnob / 2 + 0.5, dy = y - kKnob / 2 + 0.5;
            const double edge = kKnob * 0.45 - std::sqrt(dx * dx + dy * dy);
            const int a = edge >= 1 ? 255 : edge <= 0 ? 0 : int(edge * 255);
            bm.rowAt(y)[x] = RAS_pixel(a) << 24 | 0x3060c0u;
        }
}

using benchsupport::Premultiply;
using benchsupport::Wrap;

struct Scene {
    RAS_MemBitmap background{kWidth, kHeight, 4};
    RAS_MemBitmap knobs{kKnob * kKnobFrames, kKnob, 4};
    RAS_MemBitmap screen{kWidth, kHeight, 4};
    RAS_MemBitmap small{kWidth / 2, (kHeight + 1) / 2, 4};
    Scene() {
        PaintBackground(background);
        PaintKnobs(knobs);
        PaintBackground(small);
        PaintBackground(screen);
    }
};

// Runs draw(iteration) once per benchmark iteration.
template <class Draw> void Loop(benchmark::State& state, int pixels, Draw draw) {
    int iteration = 0;
    for (auto _ : state) {
        draw(iteration++);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pixels);
}

// pixman's composite of src over (or into) dst, the frame chosen per iteration
// as in the knob benchmarks.
void PixmanLoop(benchmark::State& state, pixman_op_t op, pixman_image_t* src, pixman_image_t* dst,
                int frameWidth, int dstx, int dsty, int w, int h) {
    Loop(state, w * h, [&](int i) {
        pixman_image_composite32(op, src, nullptr, dst, (i % kKnobFrames) * frameWidth, 0, 0, 0,
                                 dstx, dsty, w, h);
    });
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

void BM_OursBackgroundCopy(benchmark::State& state) {
    Scene s;
    Loop(state, kWidth * kHeight, [&s](int) {
        RAS_BlitArea(&s.screen, &s.background, 0, 0, 0, 0, kWidth, kHeight, 1.0f, RAS_MODE_COPY);
    });
}
BENCHMARK(BM_OursBackgroundCopy);

void BM_PixmanBackgroundSrc(benchmark::State& state) {
    Scene s;
    PixmanLoop(state, PIXMAN_OP_SRC, Wrap(s.background), Wrap(s.screen), 0, 0, 0, kWidth, kHeight);
}
BENCHMARK(BM_PixmanBackgroundSrc);

// Every frame of the strip in turn, as a turning knob is drawn.
void BM_OursKnobSourceAlpha(benchmark::State& state) {
    Scene s;
    Loop(state, kKnob * kKnob, [&s](int i) {
        RAS_BlitArea(&s.screen, &s.knobs, 120, 100, (i % kKnobFrames) * kKnob, 0, kKnob, kKnob,
                     1.0f, RAS_MODE_COPY | RAS_MODE_USE_SOURCE_ALPHA);
    });
}
BENCHMARK(BM_OursKnobSourceAlpha);

void BM_PixmanKnobOver(benchmark::State& state) {
    Scene s;
    Premultiply(s.knobs);
    PixmanLoop(state, PIXMAN_OP_OVER, Wrap(s.knobs), Wrap(s.screen), kKnob, 120, 100, kKnob, kKnob);
}
BENCHMARK(BM_PixmanKnobOver);

void BM_OursScale2xBilinear(benchmark::State& state) {
    Scene s;
    Loop(state, kWidth * kHeight, [&s](int) {
        RAS_ScaledBlit(&s.screen, &s.small, 0, 0, kWidth, kHeight, 0, 0, kWidth / 2.0f,
                       kHeight / 2.0f, 1.0f, RAS_MODE_COPY | RAS_MODE_FILTER_BILINEAR);
    });
}
BENCHMARK(BM_OursScale2xBilinear);

void BM_PixmanScale2xBilinear(benchmark::State& state) {
    Scene s;
    pixman_image_t* src = Wrap(s.small);
    pixman_transform_t half;
    pixman_transform_init_scale(&half, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
    pixman_image_set_transform(src, &half);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    PixmanLoop(state, PIXMAN_OP_SRC, src, Wrap(s.screen), 0, 0, 0, kWidth, kHeight);
}
BENCHMARK(BM_PixmanScale2xBilinear);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchsupport::PrintRatios(reporter, {
                                            {"background copy, ours / pixman SRC",
                                             "BM_OursBackgroundCopy", "BM_PixmanBackgroundSrc"},
                                            {"knob frame with source alpha, ours / pixman OVER",
                                             "BM_OursKnobSourceAlpha", "BM_PixmanKnobOver"},
                                            {"2x bilinear scale, ours / pixman bilinear SRC",
                                             "BM_OursScale2xBilinear", "BM_PixmanScale2xBilinear"},
                                        });
    benchmark::Shutdown();
    return 0;
}
