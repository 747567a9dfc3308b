#include "raster/RAS_Blit.h"

#include "raster/RAS_Combine.h"
#include "tests/raster/RasterTestBitmaps.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using namespace rastertest;

// A clipping case: source rectangle (or the whole source) to (dstx, dsty);
// source 10 x 8, destination 20 x 12 unless given.
struct ClipCase {
    const char* name;
    int dstx, dsty;
    bool whole;
    RAS_Rect rect;
    int srcw = 10, srch = 8, dstw = 20, dsth = 12;
};

const ClipCase kClipCases[] = {
    {"whole source at origin", 0, 0, true, {}},
    {"whole source inside", 4, 3, true, {}},
    {"rectangle inside", 2, 1, false, {3, 2, 7, 6}},
    // The top-left source pixel lands at (dstx + 3, dsty + 2).
    {"rectangle starting above left of source", 5, 4, false, {-3, -2, 4, 5}},
    {"destination left of bitmap", -5, 0, true, {}},
    {"destination above bitmap", 0, -6, true, {}},
    {"past right edge", 15, 2, true, {}},
    {"past bottom edge", 2, 9, true, {}},
    {"past bottom right corner", 17, 10, true, {}},
    {"top left corner", -9, -7, true, {}},
    {"rectangle beyond source", 1, 1, false, {6, 5, 40, 30}},
    {"destination larger than source", -3, -3, true, {}, 10, 8, 5, 4},
    {"entirely right of bitmap", 20, 0, true, {}},
    {"entirely below bitmap", 0, 12, true, {}},
    {"entirely left of bitmap", -10, 0, true, {}},
    {"empty rectangle", 0, 0, false, {4, 4, 4, 9}},
    {"inverted rectangle", 0, 0, false, {6, 2, 3, 5}},
    {"rectangle outside source", 0, 0, false, {10, 0, 14, 4}},
    {"extreme position", INT_MAX, INT_MIN, true, {}},
    {"extreme rectangle", 2, 2, false, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
};

// Destination pixel (X, Y) holds source (X - dstx + left, Y - dsty + top)
// where that lies in the rectangle and the source; every other pixel is
// untouched.
void ExpectBlitted(RAS_IBitmap& dest, const ClipCase& c) {
    const int64_t left = c.whole ? 0 : c.rect.left, top = c.whole ? 0 : c.rect.top;
    const int64_t right = c.whole ? c.srcw : c.rect.right,
                  bottom = c.whole ? c.srch : c.rect.bottom;
    for (int y = 0; y < dest.getHeight(); ++y)
        for (int x = 0; x < dest.getWidth(); ++x) {
            const int64_t sx = x - int64_t(c.dstx) + left, sy = y - int64_t(c.dsty) + top;
            const bool drawn =
                sx >= std::max<int64_t>(0, left) && sx < std::min<int64_t>(c.srcw, right) &&
                sy >= std::max<int64_t>(0, top) && sy < std::min<int64_t>(c.srch, bottom);
            const RAS_pixel want = drawn ? Coded(int(sx), int(sy)) : kUntouched;
            ASSERT_EQ(At(dest, x, y), want) << c.name << " at " << x << ", " << y;
        }
}

class BlitClipping : public ::testing::TestWithParam<ClipCase> {};

TEST_P(BlitClipping, DrawsExactlyTheClippedArea) {
    const ClipCase& c = GetParam();
    // Plain, bottom-up source and bottom-up destination alike.
    ForEachFlip(c.srcw, c.srch, c.dstw, c.dsth, [&c](RAS_IBitmap& src, RAS_IBitmap& dst) {
        RAS_Blit(&dst, &src, c.dstx, c.dsty, c.whole ? nullptr : &c.rect, 1.0f, RAS_MODE_COPY);
        ExpectBlitted(dst, c);
        // BlitArea names the same rectangle by origin and size.
        if (!c.whole && int64_t(c.rect.right) - c.rect.left <= INT_MAX) {
            PaintUntouched(dst);
            RAS_BlitArea(&dst, &src, c.dstx, c.dsty, c.rect.left, c.rect.top,
                         c.rect.right - c.rect.left, c.rect.bottom - c.rect.top, 1.0f,
                         RAS_MODE_COPY);
            ExpectBlitted(dst, c);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Blit, BlitClipping, ::testing::ValuesIn(kClipCases),
                         [](const ::testing::TestParamInfo<ClipCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += *p == ' ' ? '_' : *p;
                             return name;
                         });

// A 1 x 1 source at every edge and corner position in and around a 3 x 3
// destination, every operator: nothing is written outside (checked by ASan on
// tightly sized blocks).
TEST(Blit, EveryEdgeAndCorner) {
    RAS_MemBitmap src(4, 4, 1);
    Paint(src, [](int x, int y) { return 0x80ffffffu; });
    for (int mode : {0, 1, 2, 3, 4, 5, 0x10000, 0x10003, 0xf3})
        for (float alpha : {1.0f, 0.5f, 0.3f})
            for (int y = -5; y <= 4; ++y)
                for (int x = -5; x <= 4; ++x) {
                    RAS_MemBitmap dst(3, 3, 1);
                    PaintUntouched(dst);
                    RAS_Blit(&dst, &src, x, y, nullptr, alpha, mode);
                    RAS_BlitArea(&dst, &src, x, y, 1, 1, 2, 2, alpha, mode);
                }
}

TEST(Blit, WholePixelFastPaths) {
    RAS_MemBitmap src(1, 1), dst(1, 1);
    const struct {
        RAS_pixel dst, src;
        float alpha;
        int mode;
        RAS_pixel want;
    } cases[] = {
        {0x00000000, 0xffffffff, 0.5f, RAS_MODE_COPY, 0x7f7f7f7f}, // shifts truncate: not 0x80
        {0x00000000, 0xffffffff, 0.5f, RAS_MODE_COPY | RAS_MODE_FILTER_BILINEAR, 0x7f7f7f7f},
        // With source alpha the operator runs: ia' = 128, colour 128, alpha 0 + 128.
        {0x00000000, 0xffffffff, 0.5f, RAS_MODE_USE_SOURCE_ALPHA, 0x80808080},
        {0x00000000, 0xffffffff, 0.5001f, RAS_MODE_COPY, 0x80808080}, // ia 128 by the operator
        {0x12345678, 0x9abcdef0, 1.0f, RAS_MODE_COPY, 0x9abcdef0},
        {0x12345678, 0x00abcdef, 1.0f, RAS_MODE_USE_SOURCE_ALPHA, 0x12345678}, // transparent
        {0x12345678, 0xffabcdef, 1.0f, RAS_MODE_USE_SOURCE_ALPHA, 0xffabcdef}, // opaque
        {0x12345678, 0x9abcdef0, 0.0f, RAS_MODE_COPY, 0x12345678},
        {0x12345678, 0x9abcdef0, -1.0f, RAS_MODE_COPY, 0x12345678},
        {0x12345678, 0x9abcdef0, 3.0f, RAS_MODE_COPY, 0x9abcdef0}, // clamped to 1
        {0x12345678, 0x9abcdef0, 1.0f, 6, 0x12345678},             // no operator
        // Channel copy: source alpha byte (3) into destination blue (0).
        {0x12345678, 0x9abcdef0, 1.0f, RAS_ChannelCopyMode(3, 0), 0x1234569a},
        {0x12345678, 0x9abcdef0, 0.3f, 0xf3, 0x1234569a}, // the same mode word
        {0x12345678, 0x9abcdef0, 1.0f, RAS_ChannelCopyMode(0, 2), 0x12f05678},
    };
    for (const auto& c : cases) {
        src.getBits()[0] = c.src;
        dst.getBits()[0] = c.dst;
        RAS_Blit(&dst, &src, 0, 0, nullptr, c.alpha, c.mode);
        EXPECT_EQ(dst.getBits()[0], c.want)
            << std::hex << "mode " << c.mode << " alpha " << c.alpha;
    }
}

// Each operator through the blit equals the single-pixel operator on every
// pixel of a varied picture, rows of every length mod 4 included.
TEST(Blit, OperatorsMatchSinglePixelOperators) {
    RAS_MemBitmap src(13, 5), dst(13, 5), want(13, 5);
    for (int mode : {0, 1, 2, 3, 4, 5, 0x10000, 0x10001, 0x10002, 0x10003, 0x10004, 0x10005})
        for (float alpha : {1.0f, 0.75f, 0.25f}) {
            Paint(src, [](int x, int y) {
                return RAS_pixel(x * 0x1f3a5b7u + y * 0x7c1d9e3u) * 2654435761u;
            });
            Paint(dst, [](int x, int y) {
                return RAS_pixel(x * 0x3b1a2c5u + y * 0x1d7e9f3u) * 2246822519u;
            });
            Paint(want, [&](int x, int y) {
                RAS_pixel p = At(dst, x, y);
                const RAS_pixel s = At(src, x, y);
                const int ia = RAS_AlphaToWeight(alpha);
                RAS_SelectPixelOperator(mode, ia)(&p, RAS_Red(s), RAS_Green(s), RAS_Blue(s),
                                                  RAS_Alpha(s), ia);
                return p;
            });
            RAS_Blit(&dst, &src, 0, 0, nullptr, alpha, mode);
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 13; ++x)
                    ASSERT_EQ(At(dst, x, y), At(want, x, y))
                        << "mode " << mode << " alpha " << alpha;
        }
}

// Onto itself, overlapping in every direction: as if the source had been
// copied first.
TEST(Blit, OntoItselfAsIfCopiedFirst) {
    const int w = 600, h = 7; // wider than one staging piece
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx : {-300, -3, -1, 0, 1, 3, 300})
            for (int mode : {int(RAS_MODE_COPY), RAS_ChannelCopyMode(0, 0), int(RAS_MODE_ADD)}) {
                RAS_MemBitmap bm(w, h), copy(w, h), want(w, h);
                PaintCoded(bm);
                PaintCoded(want);
                RAS_Blit(&copy, &bm, 0, 0, nullptr, 1.0f, RAS_MODE_COPY);
                RAS_Blit(&want, &copy, dx, dy, nullptr, 1.0f, mode);
                RAS_Blit(&bm, &bm, dx, dy, nullptr, 1.0f, mode);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        ASSERT_EQ(At(bm, x, y), At(want, x, y))
                            << dx << ", " << dy << " mode " << mode << " at " << x << ", " << y;
            }
}

TEST(Blit, HookGetsTheClippedArea) {
    HookBitmap dst(20, 12, {RAS_EXT_BLIT}, 1);
    PaintUntouched(dst);
    RAS_MemBitmap src(10, 8);
    PaintCoded(src);
    RAS_Blit(&dst, &src, -5, 9, nullptr, 0.5f, 3);
    ASSERT_EQ(dst.requests, std::vector<int>{RAS_EXT_BLIT});
    const RAS_ExtBlit& r = dst.lastBlit;
    EXPECT_EQ(r.src, &src);
    EXPECT_EQ(r.dstx, 0);
    EXPECT_EQ(r.dsty, 9);
    EXPECT_EQ(r.srcx, 5);
    EXPECT_EQ(r.srcy, 0);
    EXPECT_EQ(r.width, 5);
    EXPECT_EQ(r.height, 3);
    EXPECT_EQ(r.alpha, 0.5f);
    EXPECT_EQ(r.mode, 3);
    EXPECT_EQ(At(dst, 0, 9), kUntouched); // the hook took it: nothing drawn

    HookBitmap declining(20, 12, {RAS_EXT_BLIT}, 0);
    PaintUntouched(declining);
    RAS_Blit(&declining, &src, -5, 9, nullptr, 1.0f, 0);
    EXPECT_EQ(At(declining, 0, 9), Coded(5, 0));
}

// A bitmap without pixels in memory is still asked by its hook, as the
// destination and through the source it is handed; declined, nothing is
// drawn and nothing is read.
TEST(Blit, HookOfABitmapWithoutPixels) {
    RAS_MemBitmap src(10, 8);
    PaintCoded(src);
    PixellessHookBitmap screen(20, 12, {RAS_EXT_BLIT}, 1);
    RAS_Blit(&screen, &src, 2, 3, nullptr, 1.0f, 0);
    EXPECT_EQ(screen.requests, std::vector<int>{RAS_EXT_BLIT});

    PixellessHookBitmap offscreen(10, 8, {}, 0);
    HookBitmap dst(20, 12, {RAS_EXT_BLIT}, 1);
    RAS_Blit(&dst, &offscreen, 2, 3, nullptr, 1.0f, 0);
    ASSERT_EQ(dst.requests, std::vector<int>{RAS_EXT_BLIT});
    EXPECT_EQ(dst.lastBlit.src, &offscreen);

    PixellessHookBitmap declining(20, 12, {RAS_EXT_BLIT}, 0);
    RAS_Blit(&declining, &src, 2, 3, nullptr, 1.0f, 0);
    EXPECT_EQ(declining.requests, std::vector<int>{RAS_EXT_BLIT});
    HookBitmap plain(20, 12, {RAS_EXT_BLIT}, 0);
    PaintUntouched(plain);
    RAS_Blit(&plain, &offscreen, 2, 3, nullptr, 0.5f, 0);
    EXPECT_EQ(At(plain, 2, 3), kUntouched);
}

TEST(Blit, CopyResizesAndNullsDoNothing) {
    RAS_MemBitmap src(7, 3), dst(2, 2);
    PaintCoded(src);
    RAS_Copy(&dst, &src);
    ASSERT_EQ(dst.getWidth(), 7);
    ASSERT_EQ(dst.getHeight(), 3);
    EXPECT_EQ(At(dst, 6, 2), Coded(6, 2));
    RAS_Copy(nullptr, &src);
    RAS_Copy(&dst, nullptr);
    RAS_Blit(nullptr, &src, 0, 0, nullptr, 1.0f, 0);
    RAS_Blit(&dst, nullptr, 0, 0, nullptr, 1.0f, 0);
    RAS_MemBitmap empty;
    RAS_Blit(&dst, &empty, 0, 0, nullptr, 1.0f, 0);
    RAS_Blit(&empty, &src, 0, 0, nullptr, 1.0f, 0);
    EXPECT_EQ(At(dst, 0, 0), Coded(0, 0));
}

} // namespace
