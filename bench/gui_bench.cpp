// The editor's redraw: 40 controls in a 536 x 315 editor (background,
// 180-frame knob strips with source alpha, text-field pictures, captions,
// logo, name and help button) drawn whole into the context's draw bitmap,
// and the dirty redraw after one knob moves; each beside pixman compositing
// the same layers into a 536 x 315 picture in the same run: the background
// (SRC), every picture with its alpha (OVER of a premultiplied copy) and each
// caption as its text colour through the caption's coverage (OVER through an
// a8 mask that our own text drawing made once). The knob redraw's yardstick
// composites the background under the knob's rectangle and the knob's new
// frame. Prints the ratios ours / pixman.
#include "bench/BenchArgs.h"
#include "bench/BenchEditorParts.h"
#include "bench/BenchPixman.h"
#include "bench/BenchTimes.h"
#include "framework/IBitmapControl.h"
#include "framework/IGraphicsFolder.h"
#include "framework/IParam.h"
#include "raster/RAS_MemBitmap.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using benchsupport::Caption;
using benchsupport::KnobStrip;
using benchsupport::Solid;

constexpr int kW = 536, kH = 315;
static_assert(kW % 4 == 0, "a8 rows of whole 32-bit words");
constexpr int kFrames = 180;
constexpr int kKnobs = 9;
constexpr int kBigKnob = 80, kSmallKnob = 50;
constexpr RAS_pixel kBackground = 0xff202830u, kField = 0xc0101010u, kLogo = 0x80ffffffu;
constexpr int kLogoX[] = {10, 200, 470};
constexpr int kLogoY = 280;

// Where knob k and the pictures and captions around it sit.
struct KnobPlace {
    int x, y, size;
    IRECT Knob() const { return IRECT(x, y, x + size, y + size); }
    IRECT Field() const { return IRECT(x, y + 90, x + 70, y + 110); }
    IRECT Name() const { return IRECT(x, y - 20, x + 70, y); }
};

KnobPlace Place(int k) {
    const bool large = k < 4;
    return {20 + (k % 5) * 100, large ? 40 : 180, large ? kBigKnob : kSmallKnob};
}

const char* const kFieldText = "-120.0 dB";
const char* const kNameText = "VOCAL";

// The knob frame a value in 0..1 shows.
int FrameOf(double value) {
    return static_cast<int>(value * (kFrames - 1) + 0.5);
}

// The editor: the pictures are retained by the process-wide cache.
class Editor {
public:
    Editor() : mGraphics(nullptr, nullptr, kW, kH) {
        mGraphics.PrepDraw();
        IBitmap back = Retain(Solid(kW, kH, kBackground), 1);
        IBitmap big = Retain(KnobStrip(kBigKnob, kFrames), kFrames);
        IBitmap small = Retain(KnobStrip(kSmallKnob, kFrames), kFrames);
        IBitmap field = Retain(Solid(70, 20, kField), 1);
        IBitmap logo = Retain(Solid(60, 30, kLogo), 1);
        mGraphics.AttachBackground(
            new IBitmapControl(nullptr, IRECT(0, 0, kW, kH), -1, &back, IChannelBlend(1)));
        for (int k = 0; k < kKnobs; ++k) {
            const KnobPlace p = Place(k);
            mKnobs.push_back(mGraphics.AttachControl(
                new IBitmapControl(nullptr, p.x, p.y, -1, p.size == kBigKnob ? &big : &small, 0)));
            mGraphics.AttachControl(new IBitmapControl(nullptr, p.x, p.y + 90, -1, &field, 0));
            mGraphics.AttachControl(new Caption(p.Field(), kFieldText));
            mGraphics.AttachControl(new Caption(p.Name(), kNameText));
        }
        for (int x : kLogoX)
            mGraphics.AttachControl(new IBitmapControl(nullptr, x, kLogoY, -1, &logo, 0));
    }
    ~Editor() { IGraphics::EmptyCaches(); }

    int NControls() const { return mGraphics.NControls(); }
    // The context's draw bitmap, which the redraws draw into.
    RAS_IBitmap* Screen() const { return mGraphics.GetDrawBitmap(); }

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

// The same layers composited by pixman.
class PixmanEditor {
public:
    PixmanEditor()
        : mBack(Solid(kW, kH, kBackground)), mBig(KnobStrip(kBigKnob, kFrames)),
          mSmall(KnobStrip(kSmallKnob, kFrames)), mField(Solid(70, 20, kField)),
          mLogo(Solid(60, 30, kLogo)), mCoverage(static_cast<size_t>(kW) * kH / 4) {
        for (RAS_MemBitmap* picture : {mBig.get(), mSmall.get(), mField.get(), mLogo.get()})
            benchsupport::Premultiply(*picture);
        MakeCoverage();
        mScreenImage = benchsupport::Wrap(mScreen);
        mBackImage = benchsupport::Wrap(*mBack);
        mBigImage = benchsupport::Wrap(*mBig);
        mSmallImage = benchsupport::Wrap(*mSmall);
        mFieldImage = benchsupport::Wrap(*mField);
        mLogoImage = benchsupport::Wrap(*mLogo);
        mCoverageImage = pixman_image_create_bits(PIXMAN_a8, kW, kH, mCoverage.data(), kW);
        const pixman_color_t black = {0, 0, 0, 0xffff};
        mTextColour = pixman_image_create_solid_fill(&black);
    }
    ~PixmanEditor() {
        for (pixman_image_t* image : {mScreenImage, mBackImage, mBigImage, mSmallImage, mFieldImage,
                                      mLogoImage, mCoverageImage, mTextColour})
            pixman_image_unref(image);
    }
    PixmanEditor(const PixmanEditor&) = delete;
    PixmanEditor& operator=(const PixmanEditor&) = delete;

    // The picture pixman composites into.
    RAS_IBitmap* Screen() { return &mScreen; }

    // Every layer, in the order the editor draws its controls.
    void DrawAll() {
        Composite(PIXMAN_OP_SRC, mBackImage, nullptr, 0, 0, IRECT(0, 0, kW, kH));
        for (int k = 0; k < kKnobs; ++k) {
            const KnobPlace p = Place(k);
            DrawKnob(k, 0);
            Composite(PIXMAN_OP_OVER, mFieldImage, nullptr, 0, 0, p.Field());
            DrawText(p.Field());
            DrawText(p.Name());
        }
        for (int x : kLogoX)
            Composite(PIXMAN_OP_OVER, mLogoImage, nullptr, 0, 0,
                      IRECT(x, kLogoY, x + 60, kLogoY + 30));
    }
    // Knob 0's rectangle: the background under it, then its new frame.
    void MoveKnob(double value) {
        const IRECT r = Place(0).Knob();
        Composite(PIXMAN_OP_SRC, mBackImage, nullptr, r.L, r.T, r);
        DrawKnob(0, FrameOf(value));
    }

private:
    // Our own text drawing of the captions alone, white on black, gives
    // each caption's coverage.
    void MakeCoverage() {
        // Not in the process-wide cache, which an editor alive may be using.
        const std::unique_ptr<RAS_MemBitmap> black(Solid(kW, kH, 0xff000000u));
        IGraphicsFolder graphics(nullptr, nullptr, kW, kH);
        graphics.PrepDraw();
        IBitmap back(black.get(), kW, kH, 1);
        graphics.AttachBackground(
            new IBitmapControl(nullptr, IRECT(0, 0, kW, kH), -1, &back, IChannelBlend(1)));
        IText white(10, COLOR_WHITE);
        for (int k = 0; k < kKnobs; ++k) {
            graphics.AttachControl(new Caption(Place(k).Field(), kFieldText, &white));
            graphics.AttachControl(new Caption(Place(k).Name(), kNameText, &white));
        }
        graphics.SetAllControlsDirty();
        IRECT dirty;
        if (graphics.IsDirty(&dirty)) graphics.Draw(&dirty);
        RAS_IBitmap* drawn = graphics.GetDrawBitmap();
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                reinterpret_cast<uint8_t*>(mCoverage.data())[static_cast<size_t>(y) * kW + x] =
                    static_cast<uint8_t>(drawn->getBits()[y * drawn->getRowSpan() + x] >> 16);
    }
    void DrawKnob(int k, int frame) {
        const KnobPlace p = Place(k);
        Composite(PIXMAN_OP_OVER, p.size == kBigKnob ? mBigImage : mSmallImage, nullptr, 0,
                  frame * p.size, p.Knob());
    }
    void DrawText(const IRECT& r) {
        Composite(PIXMAN_OP_OVER, mTextColour, mCoverageImage, 0, 0, r);
    }
    // src from (sx, sy), the mask (if any) at the destination's coordinates.
    void Composite(pixman_op_t op, pixman_image_t* src, pixman_image_t* mask, int sx, int sy,
                   const IRECT& dest) {
        pixman_image_composite32(op, src, mask, mScreenImage, sx, sy, dest.L, dest.T, dest.L,
                                 dest.T, dest.W(), dest.H());
    }

    std::unique_ptr<RAS_MemBitmap> mBack, mBig, mSmall, mField, mLogo;
    RAS_MemBitmap mScreen{kW, kH};
    std::vector<uint32_t> mCoverage; // a8 pixels, kW bytes a row
    pixman_image_t* mScreenImage = nullptr;
    pixman_image_t* mBackImage = nullptr;
    pixman_image_t* mBigImage = nullptr;
    pixman_image_t* mSmallImage = nullptr;
    pixman_image_t* mFieldImage = nullptr;
    pixman_image_t* mLogoImage = nullptr;
    pixman_image_t* mCoverageImage = nullptr;
    pixman_image_t* mTextColour = nullptr;
};

void BM_FullRedraw(benchmark::State& state) {
    Editor editor;
    for (auto _ : state) editor.DrawAll();
    state.counters["controls"] = editor.NControls();
}

void BM_KnobRedraw(benchmark::State& state) {
    benchsupport::KnobRedraw<Editor>(state);
}

void BM_PixmanFullRedraw(benchmark::State& state) {
    benchsupport::FullRedraw<PixmanEditor>(state);
}

void BM_PixmanKnobRedraw(benchmark::State& state) {
    benchsupport::KnobRedraw<PixmanEditor>(state);
}

BENCHMARK(BM_FullRedraw);
BENCHMARK(BM_PixmanFullRedraw);
BENCHMARK(BM_KnobRedraw);
BENCHMARK(BM_PixmanKnobRedraw);

// The largest difference, in levels, between any channel of two screens of
// kW x kH; prints where it lies.
int LargestDifference(RAS_IBitmap& ours, RAS_IBitmap& pixman, const char* what) {
    int largest = 0, atX = 0, atY = 0, atShift = 0;
    for (int y = 0; y < kH; ++y) {
        const RAS_pixel* a = ours.rowAt(y);
        const RAS_pixel* b = pixman.rowAt(y);
        for (int x = 0; x < kW; ++x)
            for (int shift = 0; shift < 32; shift += 8) {
                const int d = std::abs(static_cast<int>((a[x] >> shift) & 0xff) -
                                       static_cast<int>((b[x] >> shift) & 0xff));
                if (d > largest) {
                    largest = d;
                    atX = x;
                    atY = y;
                    atShift = shift;
                }
            }
    }
    std::printf("%s, ours against pixman: at most %d levels apart", what, largest);
    if (largest > 0)
        std::printf(" (at %d, %d: %08x against %08x, bits %d-%d)", atX, atY,
                    static_cast<unsigned>(ours.rowAt(atY)[atX]),
                    static_cast<unsigned>(pixman.rowAt(atY)[atX]), atShift, atShift + 7);
    std::printf("\n");
    return largest;
}

// Whether our redraws and pixman's compositing give the same pixels, within
// the 2 levels rounding may part them by, every channel, so that the ratios
// compare the same work: the whole editor, then after knob 0 moves.
bool SamePixels() {
    constexpr int kTolerance = 2;
    Editor ours;
    PixmanEditor pixman;
    ours.DrawAll();
    pixman.DrawAll();
    if (LargestDifference(*ours.Screen(), *pixman.Screen(), "full redraw") > kTolerance)
        return false;
    // The first value a control is handed becomes its default without a
    // redraw (the value an editor attached to a plug-in starts from); the
    // next one moves it.
    ours.MoveKnob(0.0);
    ours.MoveKnob(0.37);
    pixman.MoveKnob(0.37);
    return LargestDifference(*ours.Screen(), *pixman.Screen(), "knob redraw") <= kTolerance;
}

} // namespace

int main(int argc, char** argv) {
    if (!SamePixels()) {
        std::fprintf(stderr, "gui_bench: our redraw and pixman's compositing differ by more "
                             "than 2 levels; the ratios would compare different work\n");
        return 1;
    }
    benchsupport::Initialize(argc, argv, 1.0);
    benchsupport::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchsupport::PrintRatios(
        reporter, {
                      {"536 x 315 editor full redraw, ours / pixman compositing the same layers",
                       "BM_FullRedraw", "BM_PixmanFullRedraw"},
                      {"redraw after one knob moves, ours / pixman compositing its area",
                       "BM_KnobRedraw", "BM_PixmanKnobRedraw"},
                  });
    benchmark::Shutdown();
    return 0;
}
