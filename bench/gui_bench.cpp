// The editor's redraw: 40 controls in a 536 x 315 editor (background,
// 180-frame knob strips with source alpha, text-field pictures, captions,
// logo, name and help button) drawn whole into the context's draw bitmap,
// and the dirty redraw after one knob moves; each beside a plain memory copy
// of a 536 x 315 picture in the same run. Prints the ratios.
#include "bench/BenchTimes.h"
#include "framework/IBitmapControl.h"
#include "framework/IGraphicsFolder.h"
#include "framework/IParam.h"
#include "raster/RAS_MemBitmap.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kW = 536, kH = 315;
constexpr int kFrames = 180;
constexpr int kKnobs = 9;

// A caption: text in the default style through the context's cached font.
class Caption : public IControl {
public:
    Caption(const IRECT& rect, const char* text) : IControl(nullptr, rect), mString(text) {}
    bool Draw(IGraphics* graphics) override {
        graphics->DrawIText(&mText, mString, &mRect);
        return true;
    }
    RAS_IBitmap* GetOverlayBitmap() override { return nullptr; }

private:
    const char* mString;
};

// w x h frames stacked, each an opaque disc edge fading out, as a knob strip.
RAS_MemBitmap* KnobStrip(int size) {
    auto* strip = new RAS_MemBitmap(size, size * kFrames);
    for (int y = 0; y < size * kFrames; ++y) {
        RAS_pixel* row = strip->rowAt(y);
        const int fy = y % size - size / 2;
        for (int x = 0; x < size; ++x) {
            const int fx = x - size / 2;
            const int d2 = fx * fx + fy * fy, r2 = size * size / 4;
            const RAS_pixel alpha = d2 >= r2 ? 0 : (d2 > r2 * 3 / 4 ? 128 : 255);
            row[x] = alpha << 24 | RAS_pixel((y / size) & 0xff) << 16 | 0x3080u;
        }
    }
    return strip;
}

RAS_MemBitmap* Solid(int w, int h, RAS_pixel pixel) {
    auto* bitmap = new RAS_MemBitmap(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) bitmap->rowAt(y)[x] = pixel;
    return bitmap;
}

// The editor: the pictures are retained by the process-wide cache.
class Editor {
public:
    Editor() : mGraphics(nullptr, nullptr, kW, kH) {
        mGraphics.PrepDraw();
        IBitmap background = Retain(Solid(kW, kH, 0xff202830u), 1);
        IBitmap big = Retain(KnobStrip(80), kFrames);
        IBitmap small = Retain(KnobStrip(50), kFrames);
        IBitmap field = Retain(Solid(70, 20, 0xc0101010u), 1);
        IBitmap logo = Retain(Solid(60, 30, 0x80ffffffu), 1);
        mGraphics.AttachBackground(new IBitmapControl(nullptr, IRECT(0, 0, kW, kH), -1,
                                                      &background, IChannelBlend(1)));
        for (int k = 0; k < kKnobs; ++k) {
            const bool large = k < 4;
            const int x = 20 + (k % 5) * 100, y = large ? 40 : 180;
            mKnobs.push_back(mGraphics.AttachControl(
                new IBitmapControl(nullptr, x, y, -1, large ? &big : &small, 0)));
            mGraphics.AttachControl(new IBitmapControl(nullptr, x, y + 90, -1, &field, 0));
            mGraphics.AttachControl(new Caption(IRECT(x, y + 90, x + 70, y + 110), "-120.0 dB"));
            mGraphics.AttachControl(new Caption(IRECT(x, y - 20, x + 70, y), "VOCAL"));
        }
        mGraphics.AttachControl(new IBitmapControl(nullptr, 10, 280, -1, &logo, 0));
        mGraphics.AttachControl(new IBitmapControl(nullptr, 200, 280, -1, &logo, 0));
        mGraphics.AttachControl(new IBitmapControl(nullptr, 470, 280, -1, &logo, 0));
    }
    ~Editor() { IGraphics::EmptyCaches(); }

    int NControls() const { return mGraphics.NControls(); }

    void DrawAll() {
        mGraphics.SetAllControlsDirty();
        Pass();
    }
    // One knob moves, then the timer's pass redraws what became dirty.
    void MoveKnob(double value) {
        mGraphics.SetControlFromPlug(mKnobs[0], value);
        Pass();
    }

private:
    IBitmap Retain(RAS_MemBitmap* bitmap, int frames) {
        mGraphics.RetainBitmap(bitmap);
        return IBitmap(bitmap, bitmap->getWidth(), bitmap->getHeight(), frames);
    }
    void Pass() {
        IRECT dirty;
        if (mGraphics.IsDirty(&dirty)) mGraphics.Draw(&dirty);
    }

    IGraphicsFolder mGraphics;
    std::vector<int> mKnobs;
};

void BM_FullRedraw(benchmark::State& state) {
    Editor editor;
    for (auto _ : state) editor.DrawAll();
    state.counters["controls"] = editor.NControls();
}

void BM_KnobRedraw(benchmark::State& state) {
    Editor editor;
    editor.DrawAll();
    int step = 0;
    for (auto _ : state) editor.MoveKnob(double(++step % 100) / 100.0);
}

void BM_MemCopy(benchmark::State& state) {
    std::vector<RAS_pixel> src(size_t(kW) * kH, 0xff202830u), dst(size_t(kW) * kH);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size() * sizeof(RAS_pixel));
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_FullRedraw)->MinTime(1.0);
BENCHMARK(BM_KnobRedraw)->MinTime(1.0);
BENCHMARK(BM_MemCopy)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double full = reporter.Ns("BM_FullRedraw"), knob = reporter.Ns("BM_KnobRedraw"),
                 copy = reporter.Ns("BM_MemCopy");
    if (full > 0 && knob > 0 && copy > 0) {
        std::printf("536 x 315 editor of 40 controls: full redraw %.0f ns (%.1f x a plain copy), "
                    "redraw after one knob moves %.0f ns (%.2f x a plain copy); copy %.0f ns\n",
                    full, full / copy, knob, knob / copy, copy);
    }
    benchmark::Shutdown();
    return 0;
}
