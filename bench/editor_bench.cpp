// The editor on screen: a 536 x 315 editor of 28 controls (background, nine
// 180-frame knob strips with source alpha, captions and value texts) redrawn
// whole and after one knob moves through the Cocoa view into its window
// (drawRect:, the copy to RGBA, AppKit's image drawing and the window's
// flush to the X server), each beside the same redraw of the headless
// context in the same run. Times in milliseconds; runs on its own Xvfb.
// Compiled as Objective-C++ (editor_bench.cmake).
#import <AppKit/AppKit.h>

#include "bench/BenchArgs.h"
#include "bench/BenchEditorParts.h"
#include "bench/BenchTimes.h"
#include "framework/IBitmapControl.h"
#include "framework/IGraphicsFolder.h"
#include "platform/mac/cocoa/IGraphicsCocoa.h"
#include "platform/mac/cocoa/IGraphicsMac.h"
#include "platform/mac/cocoa/NSApplicationLoad.h"
#include "tests/support/XvfbDisplay.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int kW = 536, kH = 315;
constexpr int kFrames = 180;
constexpr int kKnobs = 9;

using benchsupport::Caption;
using benchsupport::KnobStrip;
using benchsupport::Solid;

IBitmap Retain(IGraphics& graphics, RAS_MemBitmap* bitmap, int frames) {
    graphics.RetainBitmap(bitmap);
    return IBitmap(bitmap, bitmap->getWidth(), bitmap->getHeight(), frames);
}

// The controls, the same in either context; returns the knobs' indices.
std::vector<int> BuildEditor(IGraphics& graphics) {
    graphics.PrepDraw();
    IBitmap background = Retain(graphics, Solid(kW, kH, 0xff202830u), 1);
    IBitmap big = Retain(graphics, KnobStrip(80, kFrames), kFrames);
    IBitmap small = Retain(graphics, KnobStrip(50, kFrames), kFrames);
    graphics.AttachBackground(
        new IBitmapControl(nullptr, IRECT(0, 0, kW, kH), -1, &background, IChannelBlend(1)));
    const IText caption(12, IColor(255, 230, 230, 230), "Tahoma", IText::kStyleBold);
    std::vector<int> knobs;
    for (int k = 0; k < kKnobs; ++k) {
        const bool large = k < 4;
        const int x = 20 + (k % 5) * 100, y = large ? 40 : 180;
        knobs.push_back(graphics.AttachControl(
            new IBitmapControl(nullptr, x, y, -1, large ? &big : &small, 0)));
        graphics.AttachControl(
            new Caption(IRECT(x, y + 90, x + 70, y + 110), "-120.0 dB", &caption));
        graphics.AttachControl(new Caption(IRECT(x, y - 20, x + 70, y), "VOCAL", &caption));
    }
    return knobs;
}

// The headless context.
class HeadlessEditor {
public:
    HeadlessEditor() : mGraphics(nullptr, nullptr, kW, kH), mKnobs(BuildEditor(mGraphics)) {}
    void DrawAll() {
        mGraphics.SetAllControlsDirty();
        Pass();
    }
    void MoveKnob(double value) {
        mGraphics.SetControlFromPlug(mKnobs[0], value);
        Pass();
    }

private:
    void Pass() {
        IRECT dirty;
        if (mGraphics.IsDirty(&dirty)) mGraphics.Draw(&dirty);
    }
    IGraphicsFolder mGraphics;
    std::vector<int> mKnobs;
};

// The macOS context with its view in a window: the timer's pass, the
// view's display of what it asked to redraw, the window's flush.
class ScreenEditor {
public:
    ScreenEditor() : mGraphics(nullptr, kW, kH), mKnobs(BuildEditor(mGraphics)) {
        mWindow = [[NSWindow alloc] initWithContentRect:NSMakeRect(0, 0, kW, kH)
                                              styleMask:NSBorderlessWindowMask
                                                backing:NSBackingStoreBuffered
                                                  defer:NO];
        [mWindow setReleasedWhenClosed:NO];
        mView =
            static_cast<IGraphicsCocoa_vStemvolta_au*>(mGraphics.OpenWindow([mWindow contentView]));
        [mWindow orderFront:nil];
        // No timer in the measure: each pass calls it by hand.
        [mView killTimer];
    }
    ~ScreenEditor() {
        mGraphics.CloseWindow();
        [mWindow close];
        [mWindow release];
    }
    bool Ok() const { return mView != nil; }
    void DrawAll() {
        mGraphics.SetAllControlsDirty();
        [mView setNeedsDisplay:YES];
        Show();
    }
    void MoveKnob(double value) {
        mGraphics.SetControlFromPlug(mKnobs[0], value);
        IRECT dirty;
        if (mGraphics.IsDirty(&dirty))
            [mView setNeedsDisplayInRect:NSMakeRect(dirty.L, kH - dirty.B - 1,
                                                    dirty.R - dirty.L + 1, dirty.B - dirty.T + 1)];
        Show();
    }

private:
    void Show() {
        NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
        [mView displayIfNeeded];
        [mWindow flushWindow];
        [pool release];
    }
    IGraphicsMac mGraphics;
    std::vector<int> mKnobs;
    NSWindow* mWindow = nil;
    IGraphicsCocoa_vStemvolta_au* mView = nil;
};

void BM_HeadlessFullRedraw(benchmark::State& state) {
    benchsupport::FullRedraw<HeadlessEditor>(state);
}

void BM_HeadlessKnobRedraw(benchmark::State& state) {
    benchsupport::KnobRedraw<HeadlessEditor>(state);
}

void BM_ScreenFullRedraw(benchmark::State& state) {
    ScreenEditor editor;
    if (!editor.Ok()) {
        state.SkipWithError("no editor view");
        return;
    }
    for (auto _ : state) editor.DrawAll();
}

void BM_ScreenKnobRedraw(benchmark::State& state) {
    ScreenEditor editor;
    if (!editor.Ok()) {
        state.SkipWithError("no editor view");
        return;
    }
    editor.DrawAll();
    int step = 0;
    for (auto _ : state) editor.MoveKnob(double(++step % 100) / 100.0);
}

BENCHMARK(BM_HeadlessFullRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenFullRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessKnobRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenKnobRedraw)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchsupport::Initialize(argc, argv, 1.0);
    if (!XvfbDisplay::Ensure()) {
        std::fprintf(stderr, "editor_bench: no X server (Xvfb) could be started\n");
        return 1;
    }
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    NSApplicationLoad();
    benchsupport::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double full = reporter.Ns("BM_ScreenFullRedraw"),
                 fullHeadless = reporter.Ns("BM_HeadlessFullRedraw"),
                 knob = reporter.Ns("BM_ScreenKnobRedraw"),
                 knobHeadless = reporter.Ns("BM_HeadlessKnobRedraw");
    if (full > 0 && fullHeadless > 0 && knob > 0 && knobHeadless > 0) {
        std::printf("536 x 315 editor on screen: full redraw %.3f ms (headless %.3f ms), "
                    "redraw after one knob moves %.3f ms (headless %.3f ms)\n",
                    full / 1e6, fullHeadless / 1e6, knob / 1e6, knobHeadless / 1e6);
    }
    IGraphics::EmptyCaches();
    [pool release];
    benchmark::Shutdown();
    XvfbDisplay::Stop();
    return 0;
}
