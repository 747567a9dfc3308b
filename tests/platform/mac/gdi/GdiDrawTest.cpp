/*
 * Checks drawing on a 20 x 20 memory context. Brushes fill and pens outline rectangles, ellipses,
 * rounded rectangles and polygons; lines move the current position; clips are undone by restoring
 * the saved state; and coordinates spanning the whole int range are cut to the context. Font,
 * text-colour and system-colour queries are checked too. Every object a test makes goes through
 * Keep, so TearDown can free it. Pixels are X R G B bytes, so Red reads byte 1 and Green byte 2.
 */
#include "platform/mac/gdi/Gdi.h"

#include "platform/mac/gdi/GdiObject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// A 20 x 20 black context; Red(x, y) reads a pixel's red byte.
class GdiDrawTest : public testing::Test {
protected:
    void SetUp() override { context_ = GdiCreateMemoryContext(20, 20); }
    void TearDown() override {
        // The pen and brush type codes are selected before the kept objects are deleted, so the
        // context is not left selecting an object that is being freed.
        GdiSelectObject(context_, GdiTypeCode(GDI_OBJ_PEN));
        GdiSelectObject(context_, GdiTypeCode(GDI_OBJ_BRUSH));
        for (GdiObject* o : objects_) GdiDeleteObject(o);
        GdiDeleteContext(context_);
    }
    // Returns its argument so that creation, keeping and selecting fit in one expression.
    GdiObject* Keep(GdiObject* o) {
        objects_.push_back(o);
        return o;
    }
    void Pen(uint32_t colour, int width = 1) {
        GdiSelectObject(context_, Keep(GdiCreatePen(width, colour)));
    }
    void Brush(uint32_t colour) { GdiSelectObject(context_, Keep(GdiCreateSolidBrush(colour))); }
    // For example, (2, 5) reads byte (5 x 20 + 2) x 4 + 1 = 409.
    int Red(int x, int y) const {
        return static_cast<const uint8_t*>(GdiGetContextBits(context_))[(y * 20 + x) * 4 + 1];
    }
    int Green(int x, int y) const {
        return static_cast<const uint8_t*>(GdiGetContextBits(context_))[(y * 20 + x) * 4 + 2];
    }
    // Counts pixels with any red or green and ignores blue; the tests use it to prove that nothing
    // drew, or that exactly one pixel did.
    int Inked() const {
        int n = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) n += Red(x, y) != 0 || Green(x, y) != 0;
        return n;
    }

    GdiContext* context_ = nullptr;
    std::vector<GdiObject*> objects_;
};

TEST_F(GdiDrawTest, PensBrushesAndStockObjects) {
    // A width of -3 clamps to 0, and the third argument becomes the colour's alpha.
    GdiObject* pen = Keep(GdiCreatePen(-3, 0xFF0000, 0.5f));
    EXPECT_EQ(pen->type, GDI_OBJ_PEN);
    EXPECT_EQ(pen->width, 0); // negative widths clamp to 0
    EXPECT_DOUBLE_EQ(CGColorGetAlpha(pen->colour), 0.5);
    GdiObject* brush = Keep(GdiCreateSolidBrush(0x00FF00));
    EXPECT_EQ(brush->type, GDI_OBJ_BRUSH);

    GdiObject* nullPen = GdiGetStockObject(GDI_STOCK_NULL_PEN);
    GdiObject* nullBrush = GdiGetStockObject(GDI_STOCK_NULL_BRUSH);
    // 0 names no stock object.
    EXPECT_EQ(GdiGetStockObject(0), nullptr);
    // Deleting a stock object twice leaves it intact and out of the pool.
    GdiDeleteObject(nullPen); // stock objects are never freed
    GdiDeleteObject(nullPen);
    EXPECT_EQ(nullPen->type, GDI_OBJ_PEN);
    EXPECT_FALSE(nullPen->pooled);
    // Null pen and brush draw nothing.
    GdiSelectObject(context_, nullPen);
    GdiSelectObject(context_, nullBrush);
    GdiRectangle(context_, 2, 2, 10, 10);
    EXPECT_EQ(Inked(), 0);
}

TEST_F(GdiDrawTest, ShapesFillWithTheBrushAndOutlineWithThePen) {
    Brush(0x00FF00);
    Pen(0xFF0000);
    // The box runs from 2 to 10, with right and bottom exclusive: the outline lies on columns 2
    // and 9 and rows 2 and 9, the brush fills the inside, and column 10 stays black.
    GdiRectangle(context_, 2, 2, 10, 10);
    EXPECT_EQ(Red(2, 5), 255); // outline on the first column
    EXPECT_EQ(Green(2, 5), 0);
    EXPECT_EQ(Red(9, 9), 255);   // and on the last row and column
    EXPECT_EQ(Green(5, 5), 255); // inside: brush
    EXPECT_EQ(Red(5, 5), 0);
    EXPECT_EQ(Red(10, 5), 0); // right is exclusive
    EXPECT_EQ(Green(10, 5), 0);

    GdiSelectObject(context_, GdiGetStockObject(GDI_STOCK_NULL_PEN));
    // With the null pen only the brush draws. The box (0, 10)-(10, 20) has its centre at (5, 15).
    GdiEllipse(context_, 0, 10, 10, 20);
    EXPECT_EQ(Green(5, 15), 255); // centre
    EXPECT_EQ(Green(0, 10), 0);   // corner outside the ellipse
    // With 9 x 9 corner rounding, the corner pixel (10, 10) falls outside, while the edge middle
    // (15, 10) is filled.
    GdiRoundRect(context_, 10, 10, 20, 20, 9, 9);
    EXPECT_EQ(Green(15, 15), 255);
    EXPECT_EQ(Green(10, 10), 0);   // cut corner
    EXPECT_EQ(Green(15, 10), 255); // edge middle

    GdiPoint triangle[] = {{10, 0}, {20, 0}, {20, 10}};
    // The hypotenuse runs along y = x - 10, so (18, 1) lies inside and (11, 8) lies below it.
    GdiPolygon(context_, triangle, 3);
    EXPECT_EQ(Green(18, 1), 255);
    EXPECT_EQ(Green(11, 8), 0);
}

TEST_F(GdiDrawTest, LinesPixelsAndPosition) {
    Pen(0xFF0000);
    GdiPoint old;
    // MoveTo reports the previous position, which is (0, 0) on a new context.
    GdiMoveTo(context_, 2, 3, &old);
    EXPECT_EQ(old.x, 0);
    EXPECT_EQ(old.y, 0);
    // The segment paints x from 2 to 11; the end point (12, 3) is left out, and rows 2 and 4 stay
    // black.
    GdiLineTo(context_, 12, 3);
    EXPECT_EQ(Red(2, 3), 255);
    EXPECT_EQ(Red(11, 3), 255);
    EXPECT_EQ(Red(5, 2), 0);
    EXPECT_EQ(Red(5, 4), 0);
    GdiMoveTo(context_, 0, 0, &old);
    EXPECT_EQ(old.x, 12); // LineTo moved the position

    GdiMoveTo(context_, 1, 10, nullptr);
    GdiPoint curve[] = {{5, 6}, {9, 14}, {13, 10}};
    // The curve starts at the current position (1, 10) and ends at (13, 10), which becomes the new
    // position.
    GdiPolyBezierTo(context_, curve, 3);
    EXPECT_GT(Red(1, 10) + Red(12, 10), 0);
    GdiMoveTo(context_, 0, 0, &old);
    EXPECT_EQ(old.x, 13);
    EXPECT_EQ(old.y, 10);

    GdiPoint lines[] = {{0, 17}, {5, 17}, {10, 19}, {15, 19}};
    int counts[] = {2, 2};
    // counts split the four points into two polylines of two points each; (8, 18) lies where a
    // joining segment would pass.
    GdiPolyPolyline(context_, lines, counts, 2);
    EXPECT_EQ(Red(3, 17), 255);
    EXPECT_EQ(Red(12, 19), 255);
    EXPECT_EQ(Red(8, 18), 0); // no segment between the polylines

    int before = Inked();
    // SetPixel paints exactly one pixel, so Inked grows by 1.
    GdiSetPixel(context_, 18, 1, 0x00FF00);
    EXPECT_EQ(Green(18, 1), 255);
    EXPECT_EQ(Inked(), before + 1);
}

TEST_F(GdiDrawTest, FillRectAndClipState) {
    GdiObject* brush = Keep(GdiCreateSolidBrush(0xFF0000));
    // The state is saved before clipping so that RestoreState removes the clip; the clip's right
    // edge at 5 is exclusive.
    GdiSaveState(context_);
    GdiRect clip{0, 0, 5, 20};
    GdiClipRect(context_, &clip);
    GdiRect all{0, 0, 20, 20};
    GdiFillRect(context_, &all, brush);
    EXPECT_EQ(Red(4, 4), 255);
    EXPECT_EQ(Red(5, 4), 0);
    GdiRestoreState(context_);
    GdiFillRect(context_, &all, brush);
    EXPECT_EQ(Red(5, 4), 255);
    GdiFillRect(context_, &all, nullptr); // no brush: nothing
}

// Shapes, fills and clips spanning the whole int range cover the context
// (their widths do not fit an int).
TEST_F(GdiDrawTest, WholeIntRangeCoversTheContext) {
    // hi - lo does not fit an int, so any width computed in int would overflow.
    const int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    const GdiRect whole{lo, lo, hi, hi};
    GdiObject* brush = Keep(GdiCreateSolidBrush(0xFF0000));
    GdiSaveState(context_);
    GdiClipRect(context_, &whole);
    GdiFillRect(context_, &whole, brush);
    GdiRestoreState(context_);
    // 400 = 20 x 20, every pixel of the context.
    EXPECT_EQ(Inked(), 400);

    Brush(0x00FF00);
    GdiRectangle(context_, lo, lo, hi, hi);
    EXPECT_EQ(Green(0, 0), 255);
    EXPECT_EQ(Green(19, 19), 255);
    GdiRoundRect(context_, lo, lo, hi, hi, 4, 4);
    GdiEllipse(context_, lo, lo, hi, hi);

    const uint32_t blue = 0xFF0000FF;
    GdiObject* bitmap = Keep(GdiCreateBitmap(&blue, 1, 1));
    // The 1 x 1 blue bitmap is drawn over the whole range; byte 3 of (10, 10) is its blue.
    GdiDrawBitmap(context_, bitmap, &whole);
    EXPECT_EQ(static_cast<const uint8_t*>(GdiGetContextBits(context_))[(10 * 20 + 10) * 4 + 3],
              255);
}

TEST_F(GdiDrawTest, QueriesAndFontRecord) {
    char face[64];
    // "DejaVu Sans" has 11 characters; the return value is the length copied, without the NUL.
    EXPECT_EQ(GdiGetTextFace(context_, face, sizeof face), 11);
    EXPECT_STREQ(face, "DejaVu Sans"); // the default font
    GdiLogFont record = {};
    record.height = 14;
    record.weight = 700;
    std::memcpy(record.faceName, "Tahoma", 6);
    GdiObject* font = Keep(GdiCreateFontIndirect(&record));
    GdiSelectObject(context_, font);
    // A 6-byte buffer holds 5 characters plus the NUL. With the whole name, weight 700 adds "
    // Bold".
    EXPECT_EQ(GdiGetTextFace(context_, face, 6), 5);
    EXPECT_STREQ(face, "Tahom"); // cut to the buffer
    EXPECT_EQ(GdiGetTextFace(context_, face, sizeof face), 11);
    EXPECT_STREQ(face, "Tahoma Bold");
    // The font type code is selected again so that the context no longer holds the kept font.
    GdiSelectObject(context_, GdiTypeCode(GDI_OBJ_FONT));
    // A full 32-byte face name without a NUL is read no further.
    std::memset(record.faceName, 'x', sizeof record.faceName);
    Keep(GdiCreateFontIndirect(&record));
    EXPECT_EQ(GdiCreateFontIndirect(nullptr), nullptr);

    GdiSetTextColor(context_, 0x123456);
    EXPECT_EQ(GdiGetTextColor(context_), 0x123456u);
    // A null context answers 0xFFFFFFFF.
    EXPECT_EQ(GdiGetTextColor(nullptr), 0xFFFFFFFFu);
    const uint32_t colours[] = {0x606060, 0xE0E0E0, 0xC0C0C0, 0,        0xC0C0C0,
                                0x202020, 0x303030, 0xC0C0C0, 0xFFF0C8, 0};
    // Only indices 0 to 9 have colours; 10 and -1 answer 0.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(GdiGetSysColor(i), colours[i]) << i;
    EXPECT_EQ(GdiGetSysColor(10), 0u);
    EXPECT_EQ(GdiGetSysColor(-1), 0u);
    EXPECT_EQ(GdiSystemVersion(), 0x10A0);
}

} // namespace
