#include "raster/RAS_CachedFont.h"

#include "raster/RAS_MemBitmap.h"
#include "tests/raster/FakeGlyphFont.h"
#include "tests/raster/RasterTestBitmaps.h"
#include "tests/support/AllocCounter.h"
#include "toolkit/KIT_Alloc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using rastertest::FakeGlyphFont;

namespace {

constexpr int kLineHeight = 10; // margin 2

struct Ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1; // right and bottom exclusive
};

Ink InkBounds(RAS_IBitmap& b) {
    Ink ink;
    for (int y = 0; y < b.getHeight(); ++y)
        for (int x = 0; x < b.getWidth(); ++x)
            if (b.rowAt(y)[x] != 0) {
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x + 1);
                ink.bottom = std::max(ink.bottom, y + 1);
            }
    return ink;
}

void Clear(RAS_IBitmap& b) {
    for (int y = 0; y < b.getHeight(); ++y) std::fill(b.rowAt(y), b.rowAt(y) + b.getWidth(), 0u);
}

// Trimmed widths and bearings: ink beyond the advance on either side is
// kept (the last ink column included), empty margins are cut.
TEST(RAS_CachedFont, GlyphsAreTrimmedToTheirInkAndAdvance) {
    FakeGlyphFont font(kLineHeight);
    font.Attach(0);
    EXPECT_EQ(font.GetLineHeight(), kLineHeight);
    struct Case {
        int code, width, height, advance, bearing;
    } cases[] = {
        {'A', 8, 10, 6, 1}, {'.', 3, 10, 3, 0},  {' ', 4, 10, 4, 0},
        {'x', 5, 10, 5, 0}, {0xE9, 7, 10, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(font.RenderGlyph(c.code));
        const RAS_CachedFont::GlyphCacheEntry* e = font.FindGlyph(c.code);
        ASSERT_NE(e, nullptr);
        EXPECT_GT(e->position, 0);
        EXPECT_EQ(e->width, c.width);
        EXPECT_EQ(e->height, c.height);
        EXPECT_EQ(e->advance, c.advance);
        EXPECT_EQ(e->bearing, c.bearing);
        if (c.code >= 128) {
            EXPECT_EQ(e->code, c.code);
        }
    }
    // 'A' has ink in its first and last map columns.
    const RAS_CachedFont::GlyphCacheEntry* a = font.FindGlyph('A');
    const uint8_t* map = font.GlyphMap(*a);
    EXPECT_EQ(map[5 * 8 + 0], 255);
    EXPECT_EQ(map[5 * 8 + 7], 255);
    EXPECT_EQ(map[0 * 8 + 7], 0);
}

struct MeasureCase {
    const char* text;
    int length;
    int flags;
    int width, height;
};

TEST(RAS_CachedFont, MeasuresLinesAndExtents) {
    const MeasureCase cases[] = {
        {"", -1, 0, 0, 0},
        {"\r\r", -1, 0, 0, 0},
        {"A", -1, 0, 7, 10}, // the bearing's ink sticks out one pixel beyond the advance
        {"A.", -1, 0, 9, 10},
        {"A.A", 2, 0, 9, 10}, // length counts bytes
        {"A.A", 0, 0, 0, 0},
        {"A\nA", -1, 0, 7, 20},
        {"A\r\n.", -1, 0, 7, 20},
        {"A\nA", -1, RAS_TEXT_SINGLELINE, 17, 10}, // the line feed is a space
        {"\xC3\xA9", -1, 0, 7, 10},
        {"\xC3\xA9", 1, 0, 5, 10},          // the cut sequence is the character 0xC3 (a plain box)
        {"\xF0\x9F\x8E\xB5", -1, 0, 4, 10}, // beyond 16 bits: a space
        {"\xE2\x80\x8B", -1, 0, 0, 0},      // an empty glyph
    };
    for (const MeasureCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.text)) + " length " +
                     std::to_string(c.length));
        FakeGlyphFont font(kLineHeight);
        font.Attach(0);
        RAS_Rect rect{3, 4, -1, -1};
        EXPECT_EQ(font.DrawText(nullptr, c.text, c.length, &rect, RAS_TEXT_MEASURE | c.flags),
                  c.height);
        EXPECT_EQ(rect.right, 3 + c.width);
        EXPECT_EQ(rect.bottom, 4 + c.height);
    }
}

struct AlignCase {
    int flags;
    int x0, y0; // expected pen start
};

// "A." measures 9 x 10 and its ink spans (x0 - 1, y0 + 1) to (x0 + 9, y0 + 9).
TEST(RAS_CachedFont, AlignsWithinTheRect) {
    const AlignCase cases[] = {
        {0, 10, 20},
        {RAS_TEXT_CENTER, 30, 20},
        {RAS_TEXT_RIGHT, 51, 20},
        {RAS_TEXT_VCENTER, 10, 30},
        {RAS_TEXT_BOTTOM, 10, 40},
        {RAS_TEXT_CENTER | RAS_TEXT_RIGHT | RAS_TEXT_VCENTER | RAS_TEXT_BOTTOM, 30, 30},
    };
    for (const AlignCase& c : cases) {
        SCOPED_TRACE(c.flags);
        FakeGlyphFont font(kLineHeight);
        font.Attach(0);
        font.SetTextColor(0xFF00FF00u);
        RAS_MemBitmap bitmap(80, 70, 4);
        Clear(bitmap);
        RAS_Rect rect{10, 20, 60, 50};
        EXPECT_EQ(font.DrawText(&bitmap, "A.", -1, &rect, c.flags | RAS_TEXT_NOCLIP), 10);
        const Ink ink = InkBounds(bitmap);
        EXPECT_EQ(ink.left, c.x0 - 1);
        EXPECT_EQ(ink.right, c.x0 + 9);
        EXPECT_EQ(ink.top, c.y0 + 1);
        EXPECT_EQ(ink.bottom, c.y0 + 9);
        EXPECT_EQ(bitmap.rowAt(c.y0 + 4)[c.x0], 0xFF00FF00u);
    }
}

// Without RAS_TEXT_NOCLIP the rect clips: the bearing's column left of it stays.
TEST(RAS_CachedFont, ClipsToTheRect) {
    FakeGlyphFont font(kLineHeight);
    font.Attach(0);
    font.SetTextColor(0xFFFFFFFFu);
    RAS_MemBitmap bitmap(40, 30, 4);
    Clear(bitmap);
    RAS_Rect rect{10, 10, 14, 30};
    font.DrawText(&bitmap, "A.", -1, &rect, 0);
    const Ink ink = InkBounds(bitmap);
    EXPECT_EQ(ink.left, 10);
    EXPECT_EQ(ink.right, 14);
}

// Vertical text returns its extent along x; top-down glyphs start below the
// rect's top by their bearing, bottom-up text ends at the top plus its
// measured height.
TEST(RAS_CachedFont, VerticalText) {
    struct Case {
        int flags;
        int inkTop, inkBottom;
    } cases[] = {{RAS_FONT_VERTICAL, 21, 29}, {RAS_FONT_VERTICAL | RAS_FONT_BOTTOMUP, 20, 28}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        FakeGlyphFont font(kLineHeight);
        font.Attach(c.flags);
        font.SetTextColor(0xFFFFFFFFu);
        RAS_Rect measured{0, 0, 0, 0};
        EXPECT_EQ(font.DrawText(nullptr, "A.", -1, &measured, RAS_TEXT_MEASURE), 10);
        EXPECT_EQ(measured.right, 10);
        EXPECT_EQ(measured.bottom, 9);
        RAS_MemBitmap bitmap(60, 60, 4);
        Clear(bitmap);
        RAS_Rect rect{10, 20, 60, 60};
        EXPECT_EQ(font.DrawText(&bitmap, "A.", -1, &rect, 0), 10);
        const Ink ink = InkBounds(bitmap);
        EXPECT_EQ(ink.top, c.inkTop);
        EXPECT_EQ(ink.bottom, c.inkBottom);
    }
}

// Mono keeps coverage above 130 only; outline and shadow paint their marks
// in the effect colour around one ink pixel; inversion and blur act on the
// stored coverage.
TEST(RAS_CachedFont, EffectsShapeTheCoverage) {
    const RAS_pixel text = 0xFFFFFFFFu, effect = 0xFF0000FFu;
    {
        FakeGlyphFont font(kLineHeight);
        font.Attach(RAS_FONT_MONO);
        font.SetTextColor(text);
        RAS_MemBitmap bitmap(20, 12, 4);
        Clear(bitmap);
        RAS_Rect rect{0, 0, 20, 12};
        font.DrawText(&bitmap, "lh", -1, &rect, 0);
        EXPECT_EQ(bitmap.rowAt(5)[1], 0u);   // 'l' at 130
        EXPECT_EQ(bitmap.rowAt(5)[5], text); // 'h' at 131
    }
    struct Case {
        int flag;
        std::vector<std::pair<int, int>> marked, clean; // offsets from the ink pixel
    } cases[] = {
        {RAS_FONT_OUTLINE, {{-1, 0}, {1, 0}, {0, -1}, {0, 1}}, {{1, 1}, {-1, -1}}},
        {RAS_FONT_SHADOW, {{1, 0}, {1, 1}, {0, 1}}, {{-1, 0}, {0, -1}, {-1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        FakeGlyphFont font(kLineHeight);
        font.Attach(c.flag);
        font.SetTextColor(text);
        font.SetEffectColor(effect);
        RAS_MemBitmap bitmap(20, 12, 4);
        Clear(bitmap);
        RAS_Rect rect{5, 0, 20, 12};
        font.DrawText(&bitmap, "o", -1, &rect, 0);
        const int x = 7, y = 4; // 'o' inks the pixel two right of the pen, four down
        EXPECT_EQ(bitmap.rowAt(y)[x], text);
        for (auto d : c.marked) EXPECT_EQ(bitmap.rowAt(y + d.second)[x + d.first], effect);
        for (auto d : c.clean) EXPECT_EQ(bitmap.rowAt(y + d.second)[x + d.first], 0u);
    }
    {
        FakeGlyphFont font(kLineHeight);
        font.Attach(RAS_FONT_INVERT | RAS_FONT_BLUR);
        ASSERT_TRUE(font.RenderGlyph('o'));
        const RAS_CachedFont::GlyphCacheEntry* e = font.FindGlyph('o');
        ASSERT_EQ(e->width, 5);
        const uint8_t* map = font.GlyphMap(*e);
        EXPECT_EQ(map[4 * 5 + 2], 255 - 127); // half of the ink pixel, inverted
        EXPECT_EQ(map[4 * 5 + 1], 255 - 31);  // an eighth from the neighbour
        EXPECT_EQ(map[0], 255);
    }
}

// Code points of 128 and above come in any order; each is rendered once
// and found again by the sorted list's search.
TEST(RAS_CachedFont, NonAsciiGlyphsAreRenderedOnceInAnyOrder) {
    FakeGlyphFont font(kLineHeight);
    font.Attach(0);
    RAS_Rect rect{0, 0, 0, 0};
    font.DrawText(nullptr, "\xE2\x82\xAC\xCE\xA9\xC3\xA9", -1, &rect, RAS_TEXT_MEASURE); // € Ω é
    EXPECT_EQ(rect.right, 9 + 8 + 7);
    font.DrawText(nullptr, "\xC3\xA9\xE2\x82\xAC\xCE\xA9\xC3\xA9\xE2\x80\x8B", -1, &rect,
                  RAS_TEXT_MEASURE);
    font.DrawText(nullptr, "\xE2\x80\x8B", -1, &rect, RAS_TEXT_MEASURE);
    EXPECT_EQ(rect.right, 0);
    for (int code : {0x20AC, 0x3A9, 0xE9, 0x200B}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(font.renders[code], 1);
        ASSERT_NE(font.FindGlyph(code), nullptr);
        EXPECT_EQ(font.FindGlyph(code)->code, code);
    }
    EXPECT_EQ(font.FindGlyph(0x200B)->position, -1);

    // Enough new glyphs in one string that the list's block moves while the
    // string is measured (the sanitizer build sees a stale entry), in
    // descending order so that every one lands before the others.
    std::string many;
    for (int code = 0x7FF; code > 0x7FF - 300; --code) {
        many += char(0xC0 | (code >> 6));
        many += char(0x80 | (code & 0x3F));
    }
    font.DrawText(nullptr, many.c_str(), -1, &rect, RAS_TEXT_MEASURE);
    EXPECT_EQ(rect.right, 300 * 5);
    for (int code = 0x7FF; code > 0x7FF - 300; --code)
        ASSERT_NE(font.FindGlyph(code), nullptr) << code;
    // Attaching again forgets every glyph.
    font.Attach(0);
    EXPECT_EQ(font.FindGlyph(0xE9), nullptr);
    EXPECT_EQ(font.FindGlyph('A')->position, 0);
}

// ASCII-only fonts render 0..127 when attached and skip everything else; a
// line height above 1023 renders nothing.
TEST(RAS_CachedFont, RefusedGlyphsAreSkipped) {
    FakeGlyphFont ascii(kLineHeight);
    ascii.Attach(RAS_FONT_ASCII_ONLY);
    EXPECT_EQ(ascii.renders.size(), 128u);
    RAS_Rect rect{0, 0, 0, 0};
    ascii.DrawText(nullptr,
                   "A\xC3\xA9"
                   "A",
                   -1, &rect, RAS_TEXT_MEASURE);
    EXPECT_EQ(rect.right, 13);
    EXPECT_EQ(ascii.renders.count(0xE9), 0u);

    FakeGlyphFont huge(kLineHeight);
    huge.lineHeightAnswer = 1024;
    huge.Attach(0);
    EXPECT_FALSE(huge.RenderGlyph('A'));
    EXPECT_EQ(huge.DrawText(nullptr, "A", -1, &rect, RAS_TEXT_MEASURE), 0);
    EXPECT_TRUE(huge.renders.empty());
}

// Draws nothing and returns 0: no bitmap, alpha 0, the colour's alpha byte 0
// under RAS_TEXT_COLOUR_ALPHA, an empty clip.
TEST(RAS_CachedFont, NothingToDraw) {
    FakeGlyphFont font(kLineHeight);
    font.Attach(0);
    RAS_MemBitmap bitmap(30, 20, 4);
    Clear(bitmap);
    RAS_Rect rect{0, 0, 30, 20};
    font.SetTextColor(0x00FFFFFFu);
    EXPECT_EQ(font.DrawText(nullptr, "A", -1, &rect, 0), 0);
    EXPECT_EQ(font.DrawText(&bitmap, "A", -1, &rect, RAS_TEXT_COLOUR_ALPHA), 0);
    RAS_Rect outside{40, 0, 50, 20};
    EXPECT_EQ(font.DrawText(&bitmap, "A", -1, &outside, 0), 0);
    font.SetCombineMode(0, 0.0f);
    EXPECT_EQ(font.DrawText(&bitmap, "A", -1, &rect, 0), 0);
    EXPECT_EQ(InkBounds(bitmap).right, -1);
    EXPECT_FALSE(font.DrawGlyph(&bitmap, 'Q', 0, 0, &rect)); // not cached
}

// A clip larger than the bitmap never writes outside it: glyphs drawn at
// the edges of a small bitmap equal the same glyphs drawn into a large one,
// cropped (and the sanitizer build sees any write beyond the block).
TEST(RAS_CachedFont, ClipLargerThanTheBitmapStaysInside) {
    FakeGlyphFont font(kLineHeight);
    font.Attach(0);
    font.SetTextColor(0xFFC08040u);
    ASSERT_TRUE(font.RenderGlyph('A'));
    const RAS_Rect everywhere{-100, -100, 100, 100};
    const int pens[][2] = {{6, 0}, {6, 4}, {-5, -3}, {-2, 5}, {7, 7}};
    for (const auto& pen : pens) {
        SCOPED_TRACE(::testing::Message() << pen[0] << "," << pen[1]);
        RAS_MemBitmap small(8, 8, 1);
        RAS_MemBitmap large(40, 40, 4);
        Clear(small);
        Clear(large);
        font.DrawGlyph(&small, 'A', pen[0], pen[1], &everywhere);
        font.DrawGlyph(&large, 'A', pen[0] + 16, pen[1] + 16, &everywhere);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(small.rowAt(y)[x], large.rowAt(y + 16)[x + 16]) << x << "," << y;
    }
}

// Background mode 1 fills the glyph's visible cell first; a bitmap that
// takes the glyph request draws it itself.
TEST(RAS_CachedFont, BackgroundAndAcceleration) {
    FakeGlyphFont font(kLineHeight);
    font.Attach(0);
    font.SetTextColor(0xFFFFFFFFu);
    font.SetBkColor(0xFF0000FFu);
    EXPECT_EQ(font.SetBkMode(1), 0);
    RAS_MemBitmap bitmap(20, 20, 4);
    Clear(bitmap);
    RAS_Rect rect{0, 0, 20, 20};
    font.DrawText(&bitmap, "o", -1, &rect, 0);
    EXPECT_EQ(bitmap.rowAt(0)[0], 0xFF0000FFu);
    EXPECT_EQ(bitmap.rowAt(4)[2], 0xFFFFFFFFu);
    EXPECT_EQ(bitmap.rowAt(0)[5], 0u); // beyond the 5-pixel cell

    rastertest::HookBitmap hooked(20, 20, {RAS_EXT_DRAWGLYPH}, 1);
    Clear(hooked);
    EXPECT_TRUE(font.DrawGlyph(&hooked, 'o', 3, 4, &rect));
    EXPECT_EQ(hooked.requests, std::vector<int>{RAS_EXT_DRAWGLYPH});
    EXPECT_EQ(InkBounds(hooked).right, -1);
}

// Bottom-up bitmaps get the same picture in display rows.
TEST(RAS_CachedFont, FlippedBitmapsShowTheSamePicture) {
    FakeGlyphFont font(kLineHeight);
    font.Attach(RAS_FONT_OUTLINE);
    font.SetTextColor(0xFFFFFFFFu);
    font.SetEffectColor(0xFF0000FFu);
    RAS_MemBitmap plain(30, 24, 4);
    rastertest::FlippedBitmap flipped(30, 24);
    for (RAS_IBitmap* b :
         {static_cast<RAS_IBitmap*>(&plain), static_cast<RAS_IBitmap*>(&flipped)}) {
        Clear(*b);
        RAS_Rect rect{2, 3, 30, 24};
        font.DrawText(b, "Ao\n.", -1, &rect, 0);
    }
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(plain.rowAt(y)[x], flipped.rowAt(y)[x]) << x << "," << y;
    EXPECT_NE(InkBounds(plain).right, -1);
}

// Drawing cached glyphs allocates nothing; a glyph whose map the store
// cannot take is cached empty and not tried again.
TEST(RAS_CachedFont, AllocationOnlyWhileRendering) {
    FakeGlyphFont font(kLineHeight);
    font.Attach(0);
    RAS_MemBitmap bitmap(60, 20, 4);
    RAS_Rect rect{0, 0, 60, 20};
    font.DrawText(&bitmap, "A.\xC3\xA9", -1, &rect, RAS_TEXT_CENTER);
    {
        testsupport::AllocCounter counter;
        font.DrawText(&bitmap, "A.\xC3\xA9", -1, &rect, RAS_TEXT_CENTER);
        EXPECT_EQ(counter.Count(), 0);
    }

    FakeGlyphFont starved(kLineHeight);
    starved.Attach(0);
    KIT_AllocHooks failing{};
    failing.malloc_fn = [](size_t) -> void* { return nullptr; };
    failing.realloc_fn = [](void*, size_t) -> void* { return nullptr; };
    KIT_SetAllocHooks(failing);
    const bool rendered = starved.RenderGlyph('A');
    const bool listed = starved.RenderGlyph(0xE9);
    KIT_ResetAllocHooks();
    EXPECT_TRUE(rendered);
    EXPECT_EQ(starved.FindGlyph('A')->position, -1);
    EXPECT_FALSE(listed); // no room in the list: nothing cached, tried again later
    starved.DrawText(nullptr, "A\xC3\xA9", -1, &rect, RAS_TEXT_MEASURE);
    EXPECT_EQ(starved.renders['A'], 1);
    EXPECT_EQ(starved.renders[0xE9], 1);
    EXPECT_EQ(rect.right, 7);
}

} // namespace
