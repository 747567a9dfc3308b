/*
 * Checks the circle, disc, arc and rounded-rectangle rasterisers by comparing them with fixed
 * maps, with crops of the same shape drawn whole into a larger bitmap, with mirror images, and
 * with pixel counts. Most cases draw into black bitmaps from Filled and read them back with At or
 * SamePixels. Add mode with a small colour lets a pixel's value show how many times it was hit, so
 * double writes and gaps both show up. A separate group passes bad arguments and expects the
 * bitmap to stay black.
 */
#include "raster/RAS_Circle.h"

#include "raster/RAS_Arc.h"
#include "raster/RAS_Rect.h"
#include "tests/raster/DrawTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using drawtest::At;
using drawtest::Filled;
using drawtest::Picture;

namespace {

constexpr float kPi = 3.14159265f;

// Radius exactly 2 is stamped from its map in either mode (copy of white at
// weight m onto black leaves m in every channel); 2.01 is computed.
TEST(Circle, RadiusTwoUsesTheFixedMaps) {
    // The 5 x 5 map is int(2 * 2) + 1 pixels wide, and its top-left corner lands at (cx - 2, cy -
    // 2) = (2, 3). This is the window that inMap tests.
    const uint8_t antialiased[5][5] = {{0x0f, 0xbf, 0xff, 0xbf, 0x0f},
                                       {0xbf, 0xd1, 0x4f, 0xd1, 0xbf},
                                       {0xff, 0x4f, 0x00, 0x4f, 0xff},
                                       {0xbf, 0xd1, 0x4f, 0xd1, 0xbf},
                                       {0x0f, 0xbf, 0xff, 0xbf, 0x0f}};
    // Without anti-aliasing only the ring pixels are set, each at full weight.
    const uint8_t aliased[5][5] = {{0, 0, 0xff, 0, 0},
                                   {0, 0xff, 0, 0xff, 0},
                                   {0xff, 0, 0, 0, 0xff},
                                   {0, 0xff, 0, 0xff, 0},
                                   {0, 0, 0xff, 0, 0}};
    for (bool aa : {true, false}) {
        auto b = Filled(9, 9, 0);
        RAS_Circle(b.get(), 4.0f, 5.0f, 2.0f, 0xffffffff, 1.0f, RAS_MODE_COPY, aa);
        for (int y = 0; y < 9; ++y) {
            for (int x = 0; x < 9; ++x) {
                const bool inMap = x >= 2 && x < 7 && y >= 3 && y < 8;
                // Multiplying by 0x01010101 repeats the map byte in all four channels, e.g. 0xbf
                // becomes 0xbfbfbfbf.
                const RAS_pixel m = inMap ? (aa ? antialiased : aliased)[y - 3][x - 2] : 0;
                EXPECT_EQ(At(*b, x, y), m * 0x01010101u) << x << "," << y << " aa " << aa;
            }
        }
        auto computed = Filled(9, 9, 0);
        // Radius 2.01 is expected to differ from the radius-2 picture, which also proves that 2.0
        // took the map path rather than the computed one.
        RAS_Circle(computed.get(), 4.0f, 5.0f, 2.01f, 0xffffffff, 1.0f, RAS_MODE_COPY, aa);
        EXPECT_FALSE(drawtest::SamePixels(*b, *computed));
    }
}

TEST(Circle, EveryMapRadiusIsStampedAtItsCorner) {
    for (float r : {1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f}) {
        // Each map is int(2r) + 1 pixels on a side, e.g. r 2.5 gives 6. With the centre at (2 + r,
        // 3 + r) the ink should span (2, 3) to (7, 8).
        const int size = int(2 * r) + 1;
        auto b = Filled(12, 12, 0);
        RAS_Circle(b.get(), 2.0f + r, 3.0f + r, r, 0xffffffff, 1.0f, RAS_MODE_COPY, false);
        int left = 99, top = 99, right = -1, bottom = -1;
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 12; ++x) {
                // The colour is white in copy mode without anti-aliasing, so any non-zero pixel is
                // ink.
                if (At(*b, x, y) == 0) continue;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
        EXPECT_EQ((std::vector<int>{left, top, right, bottom}),
                  (std::vector<int>{2, 3, 2 + size - 1, 3 + size - 1}))
            << "radius " << r;
    }
}

// Near an edge (centre inside, map corners whole): the clipped circle is the
// crop of the same circle drawn whole into a larger bitmap.
struct EdgeCase {
    float cx, cy, r;
};

enum Shape { kOutline, kDisc, kArc };

// Each case combines a centre and radius, a shape, and the anti-alias flag.
class CircleAtEdge : public ::testing::TestWithParam<std::tuple<EdgeCase, Shape, bool>> {};

void DrawShape(RAS_IBitmap* b, Shape s, float cx, float cy, float r, bool aa) {
    switch (s) {
    case kOutline:
        // Every shape adds 0x11 in the low byte, so a pixel written twice holds 0x22 and must then
        // match twice over in the crop too.
        RAS_Circle(b, cx, cy, r, 0x00000011, 1.0f, RAS_MODE_ADD, aa);
        break;
    case kDisc:
        RAS_FillCircle(b, cx, cy, r, 0x00000011, 1.0f, RAS_MODE_ADD, aa);
        break;
    case kArc:
        // The arc runs from -2 to 2.5 radians.
        RAS_Arc(b, cx, cy, r, -2.0f, 2.5f, 0x00000011, 1.0f, RAS_MODE_ADD, aa);
        break;
    }
}

TEST_P(CircleAtEdge, EqualsTheCropOfAWholeCircle) {
    const EdgeCase c = std::get<0>(GetParam());
    const Shape shape = std::get<1>(GetParam());
    const bool aa = std::get<2>(GetParam());
    // An offset of 20 keeps every table circle whole. The largest is r 11 centred at (3, 2), which
    // moves to (23, 22) and spans 12..34 by 11..33 inside the 54 x 51 bitmap.
    const int offset = 20;
    auto clipped = Filled(14, 11, 0);
    auto whole = Filled(14 + 2 * offset, 11 + 2 * offset, 0);
    DrawShape(clipped.get(), shape, c.cx, c.cy, c.r, aa);
    DrawShape(whole.get(), shape, c.cx + offset, c.cy + offset, c.r, aa);
    for (int y = 0; y < 11; ++y) {
        for (int x = 0; x < 14; ++x) {
            ASSERT_EQ(At(*clipped, x, y), At(*whole, x + offset, y + offset)) << x << "," << y;
        }
    }
}

// The cases put centres on, near or past the edges and in corners. They include a radius of 11,
// larger than the 14 x 11 bitmap, and a radius of 0.5 at the lower-left corner.
INSTANTIATE_TEST_SUITE_P(
    Table, CircleAtEdge,
    ::testing::Combine(::testing::Values(EdgeCase{1.0f, 5.0f, 3.0f}, EdgeCase{12.5f, 1.5f, 2.5f},
                                         EdgeCase{0.0f, 0.0f, 5.3f}, EdgeCase{13.0f, 10.0f, 7.0f},
                                         EdgeCase{6.4f, 9.7f, 4.6f}, EdgeCase{3.0f, 2.0f, 11.0f},
                                         EdgeCase{0.2f, 10.9f, 0.5f}),
                       ::testing::Values(kOutline, kDisc), ::testing::Bool()));

// Arcs round their piece ends toward zero, so only at the right and bottom
// edges (where the ends stay positive) is the clipped arc a plain crop; the
// centres avoid ends that fall exactly on a rounding tie.
INSTANTIATE_TEST_SUITE_P(
    Arcs, CircleAtEdge,
    ::testing::Combine(::testing::Values(EdgeCase{12.0f, 9.0f, 5.0f}, EdgeCase{13.0f, 10.0f, 7.0f},
                                         EdgeCase{10.4f, 8.7f, 4.6f}, EdgeCase{7.0f, 6.3f, 5.5f}),
                       ::testing::Values(kArc), ::testing::Bool()));

// Filled discs in add mode: every pixel once (anti-aliased: every pixel at
// full weight once, blue 1 at a partial weight adding nothing), symmetric
// about an integral centre.
TEST(FillCircle, EachPixelOnce) {
    // The radii include values below 1 and fractional values, which do not land on pixel centres.
    for (float r : {0.5f, 1.0f, 2.0f, 3.3f, 5.0f, 7.5f, 10.0f, 16.2f}) {
        for (bool aa : {false, true}) {
            auto b = Filled(41, 41, 0);
            // A centre of (20, 20) in a 41 x 41 bitmap keeps even r 16.2 inside (3.8 to 36.2), so
            // nothing is clipped and every mirror pixel 40 - x exists.
            RAS_FillCircle(b.get(), 20.0f, 20.0f, r, 0x00000001, 1.0f, RAS_MODE_ADD, aa);
            int count = 0;
            for (int y = 0; y < 41; ++y) {
                for (int x = 0; x < 41; ++x) {
                    // Any value above 1 means the fill covered that pixel twice.
                    ASSERT_LE(At(*b, x, y), 1u) << x << "," << y << " r " << r << " aa " << aa;
                    EXPECT_EQ(At(*b, x, y), At(*b, 40 - x, y));
                    EXPECT_EQ(At(*b, x, y), At(*b, x, 40 - y));
                    // This checks symmetry about the diagonal, swapping x and y.
                    EXPECT_EQ(At(*b, x, y), At(*b, y, x));
                    count += int(At(*b, x, y));
                    const double d = std::hypot(x - 20, y - 20);
                    // Pixels within one pixel of the rim are left unchecked; only the clear inside
                    // and outside are fixed.
                    if (d < r - 1.0) {
                        EXPECT_EQ(At(*b, x, y), 1u) << x << "," << y << " r " << r;
                    } else if (d > r + 1.0) {
                        EXPECT_EQ(At(*b, x, y), 0u) << x << "," << y << " r " << r;
                    }
                }
            }
            // The count must be close to the area, within the circumference plus 4. For r 10 that
            // is 314 ± 66.8.
            EXPECT_NEAR(count, kPi * r * r, 2.0 * kPi * r + 4) << "r " << r << " aa " << aa;
        }
    }
}

// Radii below 1 draw their few pixels without the root of a negative number.
TEST(FillCircle, RadiusBelowOne) {
    auto b = Filled(5, 5, 0);
    RAS_FillCircle(b.get(), 2.0f, 2.0f, 0.5f, 0x000000ff, 1.0f, RAS_MODE_ADD, true);
    // The result is a plus of five pixels: the centre and its four direct neighbours.
    EXPECT_EQ(Picture(*b, 0),
              (std::vector<std::string>{".....", "..f..", ".fff.", "..f..", "....."}));
    EXPECT_EQ(At(*b, 2, 2), 0xffu);
    EXPECT_EQ(At(*b, 2, 1), 0x7fu); // half coverage: 255 x 128 / 256
    // Both fill and outline add 1 for radii of 0, 0.3 and 0.99, and each radius must still ink the
    // centre or the pixel above it.
    for (float r : {0.0f, 0.3f, 0.99f}) {
        for (bool aa : {false, true}) {
            auto c = Filled(5, 5, 0);
            RAS_FillCircle(c.get(), 2.0f, 2.0f, r, 1, 1.0f, RAS_MODE_ADD, aa);
            RAS_Circle(c.get(), 2.0f, 2.0f, r, 1, 1.0f, RAS_MODE_ADD, aa);
            EXPECT_NE(At(*c, 2, 2) | At(*c, 2, 1), 0u);
        }
    }
}

TEST(Circle, NothingOutsideOrForBadArguments) {
    auto b = Filled(10, 10, 0);
    const float nan = std::nanf("");
    for (bool aa : {false, true}) {
        // Each call has one bad or out-of-range argument, and none of them may change the bitmap.
        RAS_Circle(b.get(), -8.0f, 5.0f, 5.0f, 1, 1.0f, RAS_MODE_ADD, aa); // centre beyond r + 2
        // The centre is 8 pixels below the 10-row bitmap, so the whole circle lies outside it.
        RAS_Circle(b.get(), 5.0f, 18.0f, 5.0f, 1, 1.0f, RAS_MODE_ADD, aa);
        RAS_FillCircle(b.get(), 5.0f, 5.0f, -1.0f, 1, 1.0f, RAS_MODE_ADD, aa);
        RAS_FillCircle(b.get(), 5.0f, 5.0f, 3.0f, 1, 0.0f, RAS_MODE_ADD, aa);
        // The mode numbers 6 and 9 here are passed as plain ints outside the named modes.
        RAS_FillCircle(b.get(), 5.0f, 5.0f, 3.0f, 1, 1.0f, 6, aa);
        RAS_FillCircle(b.get(), nan, 5.0f, 3.0f, 1, 1.0f, RAS_MODE_ADD, aa);
        // This covers a huge radius, then a centre far beyond any int pixel column.
        RAS_Circle(b.get(), 5.0f, 5.0f, 1e30f, 1, 1.0f, RAS_MODE_ADD, aa);
        RAS_Circle(b.get(), 3e9f, 5.0f, 3.0f, 1, 1.0f, RAS_MODE_ADD, aa);
        RAS_Arc(b.get(), 5.0f, 5.0f, 3.0f, nan, 1.0f, 1, 1.0f, RAS_MODE_ADD, aa);
        RAS_Arc(b.get(), 5.0f, 5.0f, 3.0f, 0.0f, 1.0f, 1, 1.0f, 9, aa);
        RAS_Circle(nullptr, 5.0f, 5.0f, 3.0f, 1, 1.0f, RAS_MODE_ADD, aa);
        RAS_RoundRect(b.get(), nan, 1.0f, 5.0f, 5.0f, 2, 1, 1.0f, RAS_MODE_ADD, aa);
    }
    // The result is compared with a freshly zeroed bitmap, so one stray pixel fails the test.
    EXPECT_TRUE(drawtest::SamePixels(*b, *Filled(10, 10, 0)));
}

TEST(Circle, FlippedBitmapDrawsAtTheSamePicturePositions) {
    for (bool aa : {false, true}) {
        rastertest::FlippedBitmap f(16, 13);
        rastertest::Paint(f, [](int, int) { return RAS_pixel(0); });
        auto plain = Filled(16, 13, 0);
        for (RAS_IBitmap* b :
             {static_cast<RAS_IBitmap*>(&f), static_cast<RAS_IBitmap*>(plain.get())}) {
            // Each shape adds a distinct colour, so in the summed result a mismatch shows which
            // shape placed it.
            RAS_Circle(b, 5.0f, 4.0f, 3.0f, 0x01, 1.0f, RAS_MODE_ADD, aa);
            RAS_FillCircle(b, 10.0f, 8.0f, 4.0f, 0x10, 1.0f, RAS_MODE_ADD, aa);
            RAS_Arc(b, 7.0f, 6.0f, 5.0f, 0.0f, kPi / 2, 0x20, 1.0f, RAS_MODE_ADD, aa);
        }
        EXPECT_TRUE(drawtest::SamePixels(f, *plain)) << "aa " << aa;
    }
}

// Arcs of one radius and centre drawn into a fresh bitmap in add mode.
std::unique_ptr<RAS_MemBitmap> ArcPicture(float a1, float a2, bool aa) {
    // The 31 x 31 bitmap leaves a four-pixel margin around a circle of radius 11 centred at (15,
    // 15).
    auto b = Filled(31, 31, 0);
    RAS_Arc(b.get(), 15.0f, 15.0f, 11.0f, a1, a2, 0x00000040, 1.0f, RAS_MODE_ADD, aa);
    return b;
}

TEST(Arc, SameArcWhateverTheOrderOrTurn) {
    for (bool aa : {false, true}) {
        // Swapping the two ends must give the same arc.
        EXPECT_TRUE(drawtest::SamePixels(*ArcPicture(0.3f, 2.0f, aa), *ArcPicture(2.0f, 0.3f, aa)));
        // Moving both ends by whole turns, positive or negative, must not change the picture.
        EXPECT_TRUE(drawtest::SamePixels(*ArcPicture(7.0f, 8.0f, aa),
                                         *ArcPicture(7.0f - 2 * kPi, 8.0f - 2 * kPi, aa)));
        EXPECT_TRUE(drawtest::SamePixels(*ArcPicture(-9.0f, -7.5f, aa),
                                         *ArcPicture(-9.0f + 4 * kPi, -7.5f + 4 * kPi, aa)));
        auto full = Filled(31, 31, 0);
        RAS_Circle(full.get(), 15.0f, 15.0f, 11.0f, 0x00000040, 1.0f, RAS_MODE_ADD, aa);
        // Any span beyond 2 pi draws the full circle: both 2 pi + 0.001 and -1 to 7 (8 radians)
        // do.
        EXPECT_TRUE(drawtest::SamePixels(*ArcPicture(0.0f, 2 * kPi + 0.001f, aa), *full));
        EXPECT_TRUE(drawtest::SamePixels(*ArcPicture(-1.0f, 7.0f, aa), *full));
    }
}

// A quarter stays in its quarter; the four quarters together cover the
// pixels of the whole circle (those on the axes belong to two quarters, and a
// float angle a hair past a boundary draws the boundary pixel once more).
TEST(Arc, QuartersMakeTheCircle) {
    for (bool aa : {false, true}) {
        auto upperRight = ArcPicture(0.0f, kPi / 2, aa);
        bool any = false;
        for (int y = 0; y < 31; ++y) {
            for (int x = 0; x < 31; ++x) {
                if (At(*upperRight, x, y) == 0) continue;
                any = true;
                // Angles 0 to pi / 2 land right of and above the centre, so positive angles turn
                // upward in picture rows.
                EXPECT_GE(x, 15) << x << "," << y;
                EXPECT_LE(y, 15) << x << "," << y;
            }
        }
        EXPECT_TRUE(any);
        auto full = Filled(31, 31, 0);
        RAS_Circle(full.get(), 15.0f, 15.0f, 11.0f, 0x00000040, 1.0f, RAS_MODE_ADD, aa);
        std::vector<std::unique_ptr<RAS_MemBitmap>> quarters;
        for (int q = 0; q < 4; ++q)
            quarters.push_back(ArcPicture(q * kPi / 2, (q + 1) * kPi / 2, aa));
        for (int y = 0; y < 31; ++y) {
            for (int x = 0; x < 31; ++x) {
                bool seen = false;
                // A pixel counts as covered if any of the four quarter pictures inked it.
                for (const auto& q : quarters) seen = seen || At(*q, x, y) != 0;
                EXPECT_EQ(seen, At(*full, x, y) != 0) << x << "," << y << " aa " << aa;
            }
        }
    }
}

TEST(RoundRect, RadiusBelowTwoIsThePlainOutline) {
    // Every radius below 2, including negative ones, must fall back to the plain rectangle.
    for (int radius : {-3, 0, 1}) {
        auto round = Filled(12, 10, 0);
        auto plain = Filled(12, 10, 0);
        // The float rectangle truncates to the integer one: 1.7 to 1, 2.2 to 2, 8.9 to 8 and 5.0
        // to 5.
        RAS_RoundRect(round.get(), 1.7f, 2.2f, 8.9f, 5.0f, radius, 1, 1.0f, RAS_MODE_ADD, true);
        RAS_DrawRect(plain.get(), 1, 2, 8, 5, 1, 1.0f, RAS_MODE_ADD);
        EXPECT_TRUE(drawtest::SamePixels(*round, *plain)) << radius;
        EXPECT_NE(At(*round, 9, 7), 0u); // x + w, y + h
    }
    auto thin = Filled(12, 10, 0);
    auto plain = Filled(12, 10, 0);
    RAS_RoundRect(thin.get(), 1.0f, 1.0f, 8.0f, 3.0f, 5, 1, 1.0f, RAS_MODE_ADD,
                  false); // h / 2 below 2
    RAS_DrawRect(plain.get(), 1, 1, 8, 3, 1, 1.0f, RAS_MODE_ADD);
    EXPECT_TRUE(drawtest::SamePixels(*thin, *plain));
}

TEST(RoundRect, CornersAreRounded) {
    for (bool aa : {false, true}) {
        auto b = Filled(20, 16, 0);
        // The rectangle spans (2, 3) to (16, 13), which are x + w and y + h, with corner radius 4.
        RAS_RoundRect(b.get(), 2.0f, 3.0f, 14.0f, 10.0f, 4, 0x00000040, 1.0f, RAS_MODE_ADD, aa);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 20; ++x) {
                // The box allows one pixel beyond the outline on every side, room for anti-aliased
                // spill.
                const bool inBox = x >= 1 && x <= 17 && y >= 2 && y <= 14;
                if (!inBox) {
                    EXPECT_EQ(At(*b, x, y), 0u) << x << "," << y;
                }
            }
        }
        // Rounding must leave all four sharp corner pixels empty.
        for (auto corner : {std::pair<int, int>{2, 3}, {16, 3}, {2, 13}, {16, 13}}) {
            EXPECT_EQ(At(*b, corner.first, corner.second), 0u)
                << corner.first << "," << corner.second;
        }
        // The midpoint of each side stays on the straight part of the outline and must be inked.
        EXPECT_NE(At(*b, 9, 3), 0u);  // top side
        EXPECT_NE(At(*b, 9, 13), 0u); // bottom side
        EXPECT_NE(At(*b, 2, 8), 0u);  // left side
        EXPECT_NE(At(*b, 16, 8), 0u); // right side
    }
}

} // namespace
