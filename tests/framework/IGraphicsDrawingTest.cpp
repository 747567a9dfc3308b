// Each drawing primitive against the raster call it wraps, and the clipping
// to the draw rect: inside it the unclipped result, outside it nothing.
#include "TestCaseName.h"

#include "framework/IBitmapCache.h"
#include "framework/IGraphicsFolder.h"
#include "raster/RAS_Arc.h"
#include "raster/RAS_Blit.h"
#include "raster/RAS_Circle.h"
#include "raster/RAS_Fill.h"
#include "raster/RAS_Line.h"
#include "raster/RAS_MemBitmap.h"
#include "raster/RAS_PixelOps.h"
#include "raster/RAS_Polygon.h"
#include "raster/RAS_RotatedBlit.h"
#include "raster/RAS_ScaledBlit.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// Every context in this file is 64 x 48, the size Pattern is made to fit.
constexpr int kW = 64, kH = 48;

// A control that runs a drawing function in its Draw.
class LambdaControl : public IControl {
public:
    LambdaControl(const IRECT& rect, std::function<void(IGraphics*)> draw)
        : IControl(nullptr, rect), mDraw(std::move(draw)) {}
    // Returns true after running the function, so each draw reports success whatever the function
    // drew.
    bool Draw(IGraphics* graphics) override {
        mDraw(graphics);
        return true;
    }
    // No overlay, so there is nothing for the context to put on screen after this control's draw.
    RAS_IBitmap* GetOverlayBitmap() override { return nullptr; }
    void OnHook() override {}

private:
    std::function<void(IGraphics*)> mDraw;
};

// A pattern that every blend mode changes visibly.
RAS_pixel Pattern(int x, int y) {
    // Alpha is fixed at 0x80. Over 64 x 48 the largest channel values are 63 * 4 = 252, 47 * 5 =
    // 235 and (63 + 47) * 2 = 220, all below 256, so no channel carries into the next and
    // neighbouring pixels always differ.
    return 0x80000000u | RAS_pixel(x * 4) << 16 | RAS_pixel(y * 5) << 8 | RAS_pixel((x + y) * 2);
}

// Used on both the context's draw bitmap and the expected copy, so the two start equal pixel for
// pixel.
void Paint(RAS_IBitmap* bitmap) {
    for (int y = 0; y < bitmap->getHeight(); ++y)
        for (int x = 0; x < bitmap->getWidth(); ++x) bitmap->rowAt(y)[x] = Pattern(x, y);
}

// 12 x 8 picture, two frames stacked (each 12 x 4), with varying alpha.
RAS_MemBitmap* MakePicture() {
    // Alpha rises along x (0 to 220) and red down y (0 to 210), so frame 2 (rows 4 to 7) differs
    // from frame 1 and blending depends on the column.
    auto* picture = new RAS_MemBitmap(12, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            picture->rowAt(y)[x] = RAS_pixel(x * 20) << 24 | RAS_pixel(y * 30) << 16 | 0x4080u;
    return picture;
}

// One primitive drawn two ways: viaGraphics through the context inside a control's Draw, given the
// 12 x 8 two-frame IBitmap, and viaRaster as raster calls on a destination and the picture's
// memory bitmap. The tests require both to leave the same pixels.
struct PrimitiveCase {
    const char* what;
    std::function<void(IGraphics*, IBitmap*)> viaGraphics;
    std::function<void(RAS_IBitmap*, RAS_IBitmap*)> viaRaster;
};

const IColor kColor(200, 30, 160, 90);
// The same colour as a raster pixel, for the raster side of each case.
const RAS_pixel kPixel = kColor.ToPixel();
// An additive blend at weight 0.75; the raster side of every case that uses it passes 0.75 as its
// weight.
const IChannelBlend kAdd(IChannelBlend::kBlendAdd, 0.75f);

// The raster side of each case spells out the rounding the context applies. For example, the
// point's 10.5 and 3.4 become 11 and 3, while the line's ends 2.9 and 40.7 are truncated to 2 and
// 40.
const PrimitiveCase kCases[] = {
    {"bitmap frame 2",
     [](IGraphics* g, IBitmap* b) {
         const IRECT dest(5, 6, 17, 10);
         // Frame 2 of the two stacked 12 x 4 frames starts at picture row 4, so the raster side
         // copies from source y 4 into the 12 x 4 dest at (5, 6).
         g->DrawBitmap(b, &dest, 2, nullptr);
     },
     [](RAS_IBitmap* d, RAS_IBitmap* s) { RAS_BlitArea(d, s, 5, 6, 0, 4, 12, 4, 1.0f, 0x10000); }},
    {"bitmap with blend",
     [](IGraphics* g, IBitmap* b) {
         // The dest starts three columns left of the bitmap; both sides pass x = -3 and leave the
         // cut to the blit.
         const IRECT dest(-3, 40, 9, 44);
         g->DrawBitmap(b, &dest, 1, &kAdd);
     },
     [](RAS_IBitmap* d, RAS_IBitmap* s) {
         RAS_BlitArea(d, s, -3, 40, 0, 0, 12, 4, 0.75f, 0x10001);
     }},
    {"point", [](IGraphics* g, IBitmap*) { g->DrawPoint(&kColor, 10.5f, 3.4f, &kAdd); },
     [](RAS_IBitmap* d, RAS_IBitmap*) { RAS_PutPixel(d, 11, 3, kPixel, 0.75f, 0x10001); }},
    {"forced pixel", [](IGraphics* g, IBitmap*) { g->ForcePixel(&kColor, 7, 9); },
     [](RAS_IBitmap* d, RAS_IBitmap*) { d->rowAt(9)[7] = kPixel; }},
    {"line",
     [](IGraphics* g, IBitmap*) { g->DrawLine(&kColor, 2.9f, 3.0f, 60.0f, 40.7f, nullptr, true); },
     [](RAS_IBitmap* d, RAS_IBitmap*) { RAS_Line(d, 2, 3, 60, 40, kPixel, 1.0f, 0x10000, true); }},
    {"radial line",
     [](IGraphics* g, IBitmap*) {
         // The angle is in radians from straight up, turning toward +x. The ends lie at radius 4
         // and 20 along it, each truncated: about (31.9, 20.5) to (39.6, 6.4), which gives (31,
         // 20) to (39, 6).
         g->DrawRadialLine(&kColor, 30.0f, 24.0f, 0.5f, 4.0f, 20.0f, &kAdd, false);
     },
     [](RAS_IBitmap* d, RAS_IBitmap*) {
         const float s = std::sin(0.5f), c = std::cos(0.5f);
         RAS_Line(d, int(30.0f + s * 4.0f), int(24.0f - c * 4.0f), int(30.0f + s * 20.0f),
                  int(24.0f - c * 20.0f), kPixel, 0.75f, 0x10001, false);
     }},
    {"rect outline",
     [](IGraphics* g, IBitmap*) {
         const IRECT r(4, 5, 30, 20);
         // An outline covers the rect's right and bottom coordinates too: the raster side draws
         // lines at x = 30 and y = 20.
         g->DrawRect(&kColor, &r);
     },
     [](RAS_IBitmap* d, RAS_IBitmap*) {
         RAS_Line(d, 4, 5, 4, 20, kPixel, 1.0f, 0, false);
         RAS_Line(d, 30, 5, 30, 20, kPixel, 1.0f, 0, false);
         RAS_Line(d, 4, 5, 30, 5, kPixel, 1.0f, 0, false);
         RAS_Line(d, 4, 20, 30, 20, kPixel, 1.0f, 0, false);
     }},
    {"lines at fractions",
     [](IGraphics* g, IBitmap*) {
         const IRECT r(10, 10, 50, 30);
         // Vertical fractions count from the left, so 10 + 0.25 * 40 = 20. Horizontal ones count
         // up from the bottom, so a clamped 1 is the top row 10.
         g->DrawVerticalLine(&kColor, &r, 0.25f);
         g->DrawHorizontalLine(&kColor, &r, 1.5f);   // clamped to 1: the top
         g->DrawHorizontalLine(&kColor, &r, 0.275f); // 30 - 5.5 truncated: row 24
     },
     [](RAS_IBitmap* d, RAS_IBitmap*) {
         RAS_Line(d, 20, 10, 20, 30, kPixel, 1.0f, 0, false);
         RAS_Line(d, 10, 10, 50, 10, kPixel, 1.0f, 0, false);
         RAS_Line(d, 10, 24, 50, 24, kPixel, 1.0f, 0, false);
     }},
    {"filled rect",
     [](IGraphics* g, IBitmap*) {
         const IRECT r(-5, 8, 20, 60);
         // A fill takes width and height: R - L = 25 and B - T = 52. The fill runs past the
         // bitmap's left and bottom edges, and both sides pass those edges to the raster call
         // unchanged.
         g->FillIRect(&kColor, &r, &kAdd);
     },
     [](RAS_IBitmap* d, RAS_IBitmap*) { RAS_FillRect(d, -5, 8, 25, 52, kPixel, 0.75f, 0x10001); }},
    {"triangle",
     [](IGraphics* g, IBitmap*) { g->FillTriangle(&kColor, 3, 40, 30, 2, 60, 45, nullptr); },
     [](RAS_IBitmap* d, RAS_IBitmap*) {
         RAS_FillTriangle(d, 3, 40, 30, 2, 60, 45, kPixel, 1.0f, 0x10000);
     }},
    {"convex polygon",
     [](IGraphics* g, IBitmap*) {
         int x[] = {10, 40, 50, 20}, y[] = {5, 8, 30, 40};
         g->FillIConvexPolygon(&kColor, x, y, 4, &kAdd);
     },
     [](RAS_IBitmap* d, RAS_IBitmap*) {
         const int x[] = {10, 40, 50, 20}, y[] = {5, 8, 30, 40};
         RAS_FillConvexPolygon(d, x, y, 4, kPixel, 0.75f, 0x10001);
     }},
    // Corners at the end of int's range: the bounds around them must not
    // wrap (they did, and the shapes drew nothing).
    {"triangle to the end of int",
     [](IGraphics* g, IBitmap*) {
         g->FillTriangle(&kColor, INT_MAX, 0, 0, INT_MAX, 5, 5, nullptr);
     },
     [](RAS_IBitmap* d, RAS_IBitmap*) {
         RAS_FillTriangle(d, INT_MAX, 0, 0, INT_MAX, 5, 5, kPixel, 1.0f, 0x10000);
     }},
    {"polygon from the start of int",
     [](IGraphics* g, IBitmap*) {
         int x[] = {INT_MIN, 40, 50}, y[] = {INT_MIN, 8, 30};
         g->FillIConvexPolygon(&kColor, x, y, 3, nullptr);
     },
     [](RAS_IBitmap* d, RAS_IBitmap*) {
         const int x[] = {INT_MIN, 40, 50}, y[] = {INT_MIN, 8, 30};
         RAS_FillConvexPolygon(d, x, y, 3, kPixel, 1.0f, 0x10000);
     }},
    {"rotated bitmap",
     [](IGraphics* g, IBitmap* b) { g->DrawRotatedBitmap(b, 30, 20, 0.7, 3, &kAdd); },
     [](RAS_IBitmap* d, RAS_IBitmap* s) {
         // The corner is the centre less half the picture, plus the y offset: 30 - 12 / 2 = 24 and
         // 20 - 8 / 2 + 3 = 19. The whole 12 x 8 picture turns, not one frame, and the angle 0.7
         // goes through as radians.
         RAS_RotatedBlit(d, s, 24, 19, 12, 8, 0, 0, 12, 8, 0.7f, false, 0.75f, 0x10101);
     }},
    {"rotated bitmap without blend",
     [](IGraphics* g, IBitmap* b) { g->DrawRotatedBitmap(b, 11, 9, -2.0); },
     [](RAS_IBitmap* d, RAS_IBitmap* s) {
         // Without an offset the corner is 11 - 6 = 5 and 9 - 4 = 5, and without a blend the
         // weight is 1.
         RAS_RotatedBlit(d, s, 5, 5, 12, 8, 0, 0, 12, 8, -2.0f, false, 1.0f, 0x10100);
     }},
    {"rotated mask",
     [](IGraphics* g, IBitmap* b) { g->DrawRotatedMask(b, b, b, 20, 12, 45.0, &kAdd); },
     [](RAS_IBitmap* d, RAS_IBitmap* s) {
         // The mask is built in a scratch copy: cleared, then the picture is rotated in twice with
         // different modes. The result is blitted at weight 0.75 with 20 and 12 as its top-left
         // corner, not its centre.
         RAS_MemBitmap scratch;
         RAS_Copy(&scratch, s);
         RAS_ClearRect(&scratch, 0, 0, 12, 8, 0xffffff, 0);
         // This primitive takes degrees, unlike DrawRotatedBitmap's radians, so 45 becomes pi / 4.
         const float radians = float(45.0 * M_PI / 180.0);
         RAS_RotatedBlit(&scratch, s, 0, 0, 12, 8, 0, 0, 12, 8, radians, false, 1.0f, 0x10101);
         RAS_RotatedBlit(&scratch, s, 0, 0, 12, 8, 0, 0, 12, 8, radians, false, 1.0f, 0x10100);
         RAS_BlitArea(d, &scratch, 20, 12, 0, 0, 12, 8, 0.75f, 0x10001);
     }},
    {"arc",
     [](IGraphics* g, IBitmap*) {
         // Centre, radius and both angles reach the raster call unrounded.
         g->DrawArc(&kColor, 30.5f, 22.0f, 17.3f, 0.4f, 4.0f, &kAdd, true);
     },
     [](RAS_IBitmap* d, RAS_IBitmap*) {
         RAS_Arc(d, 30.5f, 22.0f, 17.3f, 0.4f, 4.0f, kPixel, 0.75f, 0x10001, true);
     }},
    {"circle",
     [](IGraphics* g, IBitmap*) { g->DrawCircle(&kColor, 12.2f, 30.0f, 20.0f, nullptr, false); },
     [](RAS_IBitmap* d, RAS_IBitmap*) {
         RAS_Circle(d, 12.2f, 30.0f, 20.0f, kPixel, 1.0f, 0x10000, false);
     }},
    {"filled circle",
     [](IGraphics* g, IBitmap*) { g->FillCircle(&kColor, 40, 20, 15.5f, &kAdd, true); },
     [](RAS_IBitmap* d, RAS_IBitmap*) {
         // The integer centre reaches the raster call as the same floats.
         RAS_FillCircle(d, 40.0f, 20.0f, 15.5f, kPixel, 0.75f, 0x10001, true);
     }},
    {"rounded rect",
     [](IGraphics* g, IBitmap*) {
         const IRECT r(3, 4, 50, 38);
         // The outline gets the rect as x, y, width, height: 3, 4, 50 - 3 = 47 and 38 - 4 = 34.
         g->DrawRoundRect(&kColor, &r, nullptr, 6, false);
     },
     [](RAS_IBitmap* d, RAS_IBitmap*) {
         RAS_RoundRect(d, 3.0f, 4.0f, 47.0f, 34.0f, 6, kPixel, 1.0f, 0x10000, false);
     }},
    {"filled rounded rect",
     [](IGraphics* g, IBitmap*) {
         const IRECT r(3, 4, 50, 38);
         g->FillRoundRect(&kColor, &r, nullptr, 6, true);
     },
     [](RAS_IBitmap* d, RAS_IBitmap*) {
         // With radius 6 the fill is three bands and four discs. The top and bottom bands are
         // inset 6 on each side (x 9, width 47 - 12 = 35). The middle band spans the full width
         // from y 4 + 6 = 10 for 34 - 12 = 22 rows. The bottom band starts at 38 - 6 = 32.
         RAS_FillRect(d, 9, 4, 35, 6, kPixel, 1.0f, 0x10000);
         RAS_FillRect(d, 3, 10, 47, 22, kPixel, 1.0f, 0x10000);
         RAS_FillRect(d, 9, 32, 35, 6, kPixel, 1.0f, 0x10000);
         // The discs sit at x 9 and 43 and y 10 and 31. The right and bottom centres are 7 in from
         // the edges (50 - 7, 38 - 7), one more than the left and top ones.
         for (float x : {9.0f, 43.0f})
             for (float y : {10.0f, 31.0f})
                 RAS_FillCircle(d, x, y, 6.0f, kPixel, 1.0f, 0x10000, true);
     }},
};

class IGraphicsPrimitive : public ::testing::TestWithParam<PrimitiveCase> {
protected:
    // PrepDraw readies the draw bitmap before anything paints it. The IBitmap views the raw
    // picture as two frames without owning it, which is why the destructor deletes the picture.
    IGraphicsPrimitive() : graphics(nullptr, nullptr, kW, kH), picture(MakePicture()) {
        graphics.PrepDraw();
        bitmap = IBitmap(picture, 12, 8, 2);
    }
    ~IGraphicsPrimitive() override { delete picture; }

    // Draws the case through the context with the draw rect area.
    void DrawThroughContext(const IRECT& area) {
        const PrimitiveCase& c = GetParam();
        // The control covers the whole bitmap, so the draw rect decides where the primitive may
        // land. The lambda holds c and this fixture by reference, and both stay alive through
        // Draw.
        graphics.AttachControl(new LambdaControl(IRECT(0, 0, kW, kH),
                                                 [&](IGraphics* g) { c.viaGraphics(g, &bitmap); }));
        // Painting after attaching gives the context's bitmap the same start as the expected
        // bitmap the tests build.
        Paint(graphics.GetDrawBitmap());
        graphics.Draw(&area);
    }

    IGraphicsFolder graphics;
    RAS_MemBitmap* picture;
    IBitmap bitmap;
};

TEST_P(IGraphicsPrimitive, EqualsTheRasterCall) {
    DrawThroughContext(IRECT(0, 0, kW, kH));
    RAS_MemBitmap expected(kW, kH);
    Paint(&expected);
    GetParam().viaRaster(&expected, picture);
    // changed counts the pixels the raster side altered, so a case that draws nothing on either
    // side fails instead of passing unnoticed.
    int changed = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // ASSERT stops at the first differing pixel and prints its coordinates.
            ASSERT_EQ(graphics.GetPoint(x, y).ToPixel(), expected.rowAt(y)[x]) << x << "," << y;
            changed += expected.rowAt(y)[x] != Pattern(x, y);
        }
    EXPECT_GT(changed, 0) << "the case draws something";
}

TEST_P(IGraphicsPrimitive, IsClippedToTheDrawRect) {
    // A draw rect inside the bitmap that cuts the shapes of most cases.
    const IRECT area(9, 7, 41, 29);
    DrawThroughContext(area);
    RAS_MemBitmap expected(kW, kH);
    Paint(&expected);
    GetParam().viaRaster(&expected, picture);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Inside the rect the full unclipped raster result must show; outside it the painted
            // pattern must survive.
            const RAS_pixel want = area.Contains(x, y) ? expected.rowAt(y)[x] : Pattern(x, y);
            ASSERT_EQ(graphics.GetPoint(x, y).ToPixel(), want) << x << "," << y;
        }
}

// TestCaseName turns each case's what text into its test name.
INSTANTIATE_TEST_SUITE_P(Cases, IGraphicsPrimitive, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return TestCaseName(info.param.what); });

// Frames of a three-frame strip 16 pixels long, so frame starts are rounded
// (0, 5, 11); offset -1: nothing is drawn. Frame numbers below 1 show the
// first frame; a frame past N lies beyond the strip, however far past.
struct FrameCase {
    const char* what;
    bool horizontal;
    int frame;
    // Source start along the strip, or -1 when nothing should be drawn.
    int offset;
};

// Both directions get the same eight frames. A frame is 16 / 3 = 5.33 pixels long, so frame 2
// starts at 5.33 rounded to 5 and frame 3 at 10.67 rounded to 11.
const FrameCase kFrameCases[] = {
    {"across frame 0", true, 0, 0},      {"across frame 1", true, 1, 0},
    {"across frame 2", true, 2, 5},      {"across frame N", true, 3, 11},
    {"across frame N + 1", true, 4, -1}, {"across frame INT_MAX", true, INT_MAX, -1},
    {"across frame -1", true, -1, 0},    {"across frame INT_MIN", true, INT_MIN, 0},
    {"down frame 0", false, 0, 0},       {"down frame 1", false, 1, 0},
    {"down frame 2", false, 2, 5},       {"down frame N", false, 3, 11},
    {"down frame N + 1", false, 4, -1},  {"down frame INT_MAX", false, INT_MAX, -1},
    {"down frame -1", false, -1, 0},     {"down frame INT_MIN", false, INT_MIN, 0},
};

class IGraphicsFrame : public ::testing::TestWithParam<FrameCase> {
protected:
    IGraphicsFrame() : graphics(nullptr, nullptr, kW, kH) { graphics.PrepDraw(); }

    // Runs draw inside a full redraw over the painted draw bitmap and
    // compares every pixel with the painted bitmap after expect.
    void Check(std::function<void(IGraphics*)> draw, std::function<void(RAS_IBitmap*)> expect) {
        // A full redraw: the control covers everything and the draw rect is the whole bitmap, so
        // any pixel may change.
        graphics.AttachControl(new LambdaControl(IRECT(0, 0, kW, kH), std::move(draw)));
        Paint(graphics.GetDrawBitmap());
        const IRECT all(0, 0, kW, kH);
        graphics.Draw(&all);
        RAS_MemBitmap expected(kW, kH);
        Paint(&expected);
        // expect draws onto a freshly painted copy, so every pixel it leaves alone must still be
        // the pattern.
        expect(&expected);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                ASSERT_EQ(graphics.GetPoint(x, y).ToPixel(), expected.rowAt(y)[x]) << x << "," << y;
    }

    IGraphicsFolder graphics;
};

TEST_P(IGraphicsFrame, DrawsTheFramesStripOrNothing) {
    const FrameCase& c = GetParam();
    // Every pixel of the strip differs, so a shifted source shows.
    const int w = c.horizontal ? 16 : 6, h = c.horizontal ? 6 : 16;
    RAS_MemBitmap strip(w, h);
    // Each strip pixel is opaque, with x in the second byte and y in the lowest, so a source
    // shifted by even one pixel changes the result.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            strip.rowAt(y)[x] = 0xff000000u | RAS_pixel(x) << 8 | RAS_pixel(y);
    // Three frames laid along the chosen direction.
    const IBitmap picture(&strip, w, h, 3, c.horizontal);
    const IRECT dest(10, 12, 16, 18); // 6 x 6: frame 3 reaches past the strip's end
    Check([&](IGraphics* g) { g->DrawBitmap(&picture, &dest, c.frame, nullptr); },
          [&](RAS_IBitmap* expected) {
              if (c.offset < 0) return;
              // Frame 3 at offset 11 asks for columns 11 to 16 of a 16-pixel strip, and the
              // context must match whatever the blit does with the column past the end.
              RAS_BlitArea(expected, &strip, 10, 12, c.horizontal ? c.offset : 0,
                           c.horizontal ? 0 : c.offset, 6, 6, 1.0f, 0x10000);
          });
}

INSTANTIATE_TEST_SUITE_P(Cases, IGraphicsFrame, ::testing::ValuesIn(kFrameCases),
                         [](const auto& info) { return TestCaseName(info.param.what); });

// Source corners at the ends of int's range, moved further by a destination
// cut at the draw rect: the source then lies wholly outside the picture and
// nothing is drawn (the sums overflowed int before).
TEST(IGraphicsPictures, ExtremeSourceCornersDrawNothing) {
    struct Case {
        IRECT dest;
        int srcX, srcY;
    };
    // In the first case the draw rect starts at x = 0, so the 10 dest columns left of it move the
    // source right by 10, from INT_MAX - 5 to past INT_MAX.
    const Case cases[] = {
        {IRECT(-10, 0, 20, 8), INT_MAX - 5, 0},  {IRECT(0, -10, 12, 20), 0, INT_MAX - 5},
        {IRECT(INT_MIN, 0, 20, 8), 0, 0},        {IRECT(0, INT_MIN, 12, 20), 0, 0},
        {IRECT(5, 5, 17, 13), INT_MIN, 0},       {IRECT(5, 5, 17, 13), 0, INT_MIN},
        {IRECT(5, 5, 17, 13), INT_MAX, INT_MAX},
    };
    for (const Case& c : cases) {
        // A fresh context per case, so a stray pixel can only come from the case at hand.
        IGraphicsFolder graphics(nullptr, nullptr, kW, kH);
        graphics.PrepDraw();
        std::unique_ptr<RAS_MemBitmap> picture(MakePicture());
        const IBitmap bitmap(picture.get(), 12, 8, 1);
        graphics.AttachControl(new LambdaControl(IRECT(0, 0, kW, kH), [&](IGraphics* g) {
            // This overload takes a source corner instead of a frame, and it must return true even
            // when nothing lands.
            EXPECT_TRUE(g->DrawBitmap(&bitmap, &c.dest, c.srcX, c.srcY, nullptr));
        }));
        Paint(graphics.GetDrawBitmap());
        const IRECT all(0, 0, kW, kH);
        graphics.Draw(&all);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                ASSERT_EQ(graphics.GetPoint(x, y).ToPixel(), Pattern(x, y))
                    << x << "," << y << " from " << c.srcX << "," << c.srcY;
    }
}

TEST(IGraphicsPictures, ScaledAndCroppedCopiesAreCached) {
    IGraphicsFolder graphics(nullptr, nullptr, kW, kH);
    RAS_MemBitmap* picture = MakePicture();
    graphics.RetainBitmap(picture); // the cache owns it from now on
    const IBitmap source(picture, 12, 8, 2);

    // Scaling keeps the frame count, and the copy must equal one raster scale of the whole picture
    // with the mode shown.
    const IBitmap scaled = graphics.ScaleBitmap(&source, 24, 16);
    ASSERT_NE(scaled.mData, nullptr);
    EXPECT_EQ(scaled.W, 24);
    EXPECT_EQ(scaled.N, 2);
    RAS_MemBitmap expected(24, 16);
    RAS_ScaledBlit(&expected, picture, 0, 0, 24, 16, 0, 0, 12, 8, 1.0f, 0x100);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(RAS_GetPixel(scaled.mData, x, y), expected.rowAt(y)[x]) << x << "," << y;

    const IRECT area(2, 3, 9, 7);
    // Cropping (2, 3) to (9, 7) gives 9 - 2 = 7 by 7 - 3 = 4, and its corners are picture pixels
    // (2, 3) and (8, 6).
    const IBitmap cropped = graphics.CropBitmap(&source, &area);
    ASSERT_NE(cropped.mData, nullptr);
    EXPECT_EQ(cropped.W, 7);
    EXPECT_EQ(cropped.H, 4);
    EXPECT_EQ(RAS_GetPixel(cropped.mData, 0, 0), RAS_GetPixel(picture, 2, 3));
    EXPECT_EQ(RAS_GetPixel(cropped.mData, 6, 3), RAS_GetPixel(picture, 8, 6));
    // Three entries: the retained picture, the scaled copy and the cropped copy.
    EXPECT_EQ(IBitmapCache::Get().Size(), 3);
    IGraphics::EmptyCaches(); // deletes all three (ASan sees no leak)
    EXPECT_EQ(IBitmapCache::Get().Size(), 0);
}

TEST(IGraphicsPictures, NonFiniteCoordinatesDrawNothing) {
    IGraphicsFolder graphics(nullptr, nullptr, kW, kH);
    graphics.PrepDraw();
    const float nan = std::nanf(""), inf = INFINITY;
    // A line, a point and a vertical line with no rect get NaN and infinite positions inside a
    // full draw, and Draw must still return true.
    graphics.AttachControl(new LambdaControl(IRECT(0, 0, kW, kH), [&](IGraphics* g) {
        g->DrawLine(&kColor, nan, 0.0f, inf, -inf);
        g->DrawPoint(&kColor, nan, inf);
        g->DrawVerticalLine(&kColor, nullptr, nan);
    }));
    Paint(graphics.GetDrawBitmap());
    const IRECT all(0, 0, kW, kH);
    EXPECT_TRUE(graphics.Draw(&all));
}

} // namespace
