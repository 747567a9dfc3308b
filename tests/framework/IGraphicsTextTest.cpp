// Text through the context: measuring and aligning, the font cache, and
// drawing equal to the cached font's own drawing, clipped to the draw rect.
#include "TestCaseName.h"

#include "framework/IFontCache.h"
#include "framework/IGraphicsFolder.h"
#include "raster/RAS_CachedFont.h"
#include "raster/RAS_MemBitmap.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Size of the drawing surface, which is also the rect of every TextControl.
constexpr int kW = 120, kH = 40;

// A control spanning the whole surface whose Draw passes its string and area to DrawIText, so a
// full context Draw exercises text drawing.
class TextControl : public IControl {
public:
    TextControl(IText* text, const char* str, const IRECT& rect)
        : IControl(nullptr, IRECT(0, 0, kW, kH)), mStyle(text), mStr(str), mArea(rect) {}
    bool Draw(IGraphics* graphics) override { return graphics->DrawIText(mStyle, mStr, &mArea); }
    RAS_IBitmap* GetOverlayBitmap() override { return nullptr; }
    void OnHook() override {}

private:
    IText* mStyle;
    const char* mStr;
    IRECT mArea;
};

class IGraphicsText : public ::testing::Test {
protected:
    // Built with no window or plug-in at kW by kH; PrepDraw runs before any test reads the draw
    // bitmap, and the destructor empties the caches so fonts cached by one test do not carry into
    // the next.
    IGraphicsText() : graphics(nullptr, nullptr, kW, kH) { graphics.PrepDraw(); }
    ~IGraphicsText() override { IGraphics::EmptyCaches(); }

    // Paints every pixel one opaque background value, so pixels that text changed can be told
    // apart and counted.
    void Fill(RAS_IBitmap* bitmap) {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) bitmap->rowAt(y)[x] = 0xff102030u;
    }

    IGraphicsFolder graphics;
};

TEST_F(IGraphicsText, MeasuringAlignsTheExtentInTheRect) {
    IText text(14, COLOR_WHITE, "Tahoma", IText::kStyleBold, IText::kAlignNear);
    IRECT near(20, 30, 100, 50);
    ASSERT_TRUE(graphics.MeasureIText(&text, "abc", &near));
    // Measuring replaces the rect with the text's extent; near alignment keeps the top-left corner
    // at (20,30).
    const int w = near.W(), h = near.H();
    EXPECT_GT(w, 10);
    EXPECT_GT(h, 10);
    EXPECT_EQ(near, IRECT(20, 30, 20 + w, 30 + h));

    // The rect 20..100 has its middle at 60, so centring puts the left edge at 60 - w/2 (w = 30
    // gives 45..75); far alignment pins the right edge to 100.
    const struct {
        int align;
        IRECT expected;
    } cases[] = {
        {IText::kAlignCenter, IRECT(60 - w / 2, 30, 60 - w / 2 + w, 30 + h)},
        {IText::kAlignFar, IRECT(100 - w, 30, 100, 30 + h)},
    };
    for (const auto& c : cases) {
        text.mAlign = c.align;
        IRECT rect(20, 30, 100, 50);
        ASSERT_TRUE(graphics.MeasureIText(&text, "abc", &rect));
        EXPECT_EQ(rect, c.expected) << c.align;
    }
    // An empty or null string still returns true and leaves the rect as it was.
    IRECT untouched(1, 2, 3, 4);
    EXPECT_TRUE(graphics.MeasureIText(&text, "", &untouched));
    EXPECT_TRUE(graphics.DrawIText(&text, nullptr, &untouched));
    EXPECT_EQ(untouched, IRECT(1, 2, 3, 4));
}

TEST_F(IGraphicsText, OneFontPerStyle) {
    // The font cache is global, so growth is measured against its size before.
    const int before = IFontCache::Get().Size();
    IText a(14, COLOR_WHITE, "Tahoma", IText::kStyleBold);
    IText b(14, COLOR_RED, "Tahoma", IText::kStyleBold,
            IText::kAlignFar); // colour and alignment do not count
    IText c(15, COLOR_WHITE, "Tahoma", IText::kStyleBold);
    IText d(1, COLOR_WHITE, "Monaco");
    // a and b differ only in colour and alignment and share a font; c differs in size and d in
    // face, giving three new entries.
    for (IText* text : {&a, &b, &c, &d}) ASSERT_TRUE(graphics.CacheFont(text));
    EXPECT_EQ(a.mCached, b.mCached);
    EXPECT_NE(a.mCached, c.mCached);
    EXPECT_EQ(IFontCache::Get().Size(), before + 3);
    EXPECT_GE(d.mCached->GetLineHeight(), 1) << "a size of 1 is made at height 2";
}

// Drawing through the context equals the font's own drawing into the
// rect, whole and cut to the draw rect.
TEST_F(IGraphicsText, DrawsAsTheFontDoesClippedToTheDrawRect) {
    IText text(14, IColor(255, 240, 200, 100), "Tahoma", IText::kStyleBold, IText::kAlignCenter);
    const IRECT place(5, 8, 110, 30);
    graphics.AttachControl(new TextControl(&text, "-120.0 dB", place));
    // One pass over the whole surface, then one over an inner rect, where every pixel outside must
    // keep the background.
    for (const IRECT& area : {IRECT(0, 0, kW, kH), IRECT(30, 10, 70, 25)}) {
        Fill(graphics.GetDrawBitmap());
        graphics.Draw(&area);
        RAS_MemBitmap expected(kW, kH);
        Fill(&expected);
        // The expected image comes from the cached font directly: same colour, no clipping,
        // centred in the placement rect.
        text.mCached->SetTextColor(text.mColor.ToPixel());
        RAS_Rect rect = {place.L, place.T, place.R, place.B};
        text.mCached->DrawText(&expected, "-120.0 dB", -1, &rect,
                               RAS_TEXT_NOCLIP | RAS_TEXT_CENTER);
        int inked = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // Inside the draw area a pixel must equal the font's own drawing; outside it must
                // be untouched background.
                const RAS_pixel want = area.Contains(x, y) ? expected.rowAt(y)[x] : 0xff102030u;
                ASSERT_EQ(graphics.GetPoint(x, y).ToPixel(), want) << x << "," << y;
                inked += want != 0xff102030u;
            }
        // More than 20 inked pixels, even in the clipped pass, so two blank images cannot pass as
        // equal.
        EXPECT_GT(inked, 20);
    }
}

} // namespace
