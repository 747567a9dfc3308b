#pragma once
// Pieces of a benchmark editor: generated pictures and a text control, so
// that an editor's redraw can be measured without picture files.
#include "framework/IControl.h"
#include "framework/IGraphics.h"
#include "raster/RAS_MemBitmap.h"

#include <benchmark/benchmark.h>

namespace benchsupport {

// A text drawn through the context in the style given (the default style
// without one).
class Caption : public IControl {
public:
    Caption(const IRECT& rect, const char* text, const IText* style = nullptr)
        : IControl(nullptr, rect), mString(text) {
        if (style) mText = *style;
    }
    bool Draw(IGraphics* graphics) override {
        graphics->DrawIText(&mText, mString, &mRect);
        return true;
    }
    RAS_IBitmap* GetOverlayBitmap() override { return nullptr; }
    void OnHook() override {}

private:
    const char* mString;
};

// frames pictures of size x size stacked, each an opaque disc whose red
// follows the frame number, with a half-transparent rim, as a knob strip.
// The caller owns it.
inline RAS_MemBitmap* KnobStrip(int size, int frames) {
    auto* strip = new RAS_MemBitmap(size, size * frames);
    for (int y = 0; y < size * frames; ++y) {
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

// A w x h picture of one pixel value; the caller owns it.
inline RAS_MemBitmap* Solid(int w, int h, RAS_pixel pixel) {
    auto* bitmap = new RAS_MemBitmap(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) bitmap->rowAt(y)[x] = pixel;
    return bitmap;
}

// The redraws measured on an editor of type Editor (DrawAll() draws every
// control, MoveKnob(value) moves a knob and redraws what that made dirty):
// everything, and one knob's move after everything was drawn, the value
// changing at every move.
template <typename Editor> void FullRedraw(benchmark::State& state) {
    Editor editor;
    for (auto _ : state) editor.DrawAll();
}

template <typename Editor> void KnobRedraw(benchmark::State& state) {
    Editor editor;
    editor.DrawAll();
    int step = 0;
    for (auto _ : state) editor.MoveKnob(double(++step % 100) / 100.0);
}

} // namespace benchsupport
