#pragma once
// Pictures and a drawing context for the control tests: a strip whose frame
// k (1-based) is filled with the pixel 0xff000000 | k, so the frame a control
// drew can be read back from the draw bitmap.
#include "TestEffect.h"

#include "framework/IGraphicsFolder.h"
#include "raster/RAS_MemBitmap.h"

#include <functional>
#include <memory>
#include <vector>

// A control that runs a drawing function: the reference a control's drawing
// is compared with.
class DrawingControl : public IControl {
public:
    DrawingControl(const IRECT& rect, std::function<bool(IGraphics*)> draw)
        : IControl(nullptr, rect), mDraw(std::move(draw)) {}
    bool Draw(IGraphics* graphics) override { return mDraw(graphics); }
    RAS_IBitmap* GetOverlayBitmap() override { return nullptr; }
    void OnHook() override {}

private:
    std::function<bool(IGraphics*)> mDraw;
};

// A strip of n frames of w x h, stacked vertically.
inline std::unique_ptr<RAS_MemBitmap> MakeFrameStrip(int w, int h, int n) {
    auto strip = std::make_unique<RAS_MemBitmap>(w, h * n);
    for (int y = 0; y < h * n; ++y)
        for (int x = 0; x < w; ++x) strip->rowAt(y)[x] = 0xff000000u | RAS_pixel(y / h + 1);
    return strip;
}

// A plug-in with four parameters and its context of kW x kH drawing pixels
// (owned by the plug-in).
class ControlFixture {
public:
    static constexpr int kW = 200, kH = 120;

    ControlFixture() : plug("1-1-0", 4) {
        plug.GetParam(0)->InitDouble("Level", 0.0, -120.0, 12.0, 0.1, "dB");
        plug.GetParam(1)->InitDouble("Amount", 100.0, 0.0, 100.0, 0.1, "%");
        plug.GetParam(2)->InitDouble("Plain", 0.0, 0.0, 1.0, 0.01);
        plug.GetParam(3)->InitEnum("Mode", 0, 2);
        plug.GetParam(3)->SetDisplayText(0, "Soft");
        plug.GetParam(3)->SetDisplayText(1, "Hard");
        plug.AttachGraphics(&graphics);
    }

    // Draws control alone over the whole context (after clearing it) and
    // returns the frame number found at (x, y); 0 where nothing was drawn.
    int FrameShown(IControl* control, int x, int y) {
        DrawAlone(control);
        return int(graphics.GetDrawBitmap()->rowAt(y)[x] & 0xffffffu);
    }
    // Draws control alone over the cleared context; returns every pixel.
    std::vector<RAS_pixel> DrawAlone(IControl* control) {
        Clear();
        const IRECT all(0, 0, kW, kH);
        graphics.AttachControl(control);
        graphics.Draw(&all);
        graphics.DetachControl(control);
        std::vector<RAS_pixel> pixels;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) pixels.push_back(graphics.GetDrawBitmap()->rowAt(y)[x]);
        return pixels;
    }
    // What draw leaves on the cleared context.
    std::vector<RAS_pixel> DrawnBy(std::function<bool(IGraphics*)> draw) {
        DrawingControl reference(IRECT(0, 0, kW, kH), std::move(draw));
        return DrawAlone(&reference);
    }
    void Clear() {
        RAS_IBitmap* bitmap = graphics.GetDrawBitmap();
        for (int y = 0; y < bitmap->getHeight(); ++y)
            for (int x = 0; x < bitmap->getWidth(); ++x) bitmap->rowAt(y)[x] = 0;
    }

    TestEffect plug;
    IGraphicsFolder& graphics = *new IGraphicsFolder(nullptr, nullptr, kW, kH);
};
