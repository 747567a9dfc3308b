/*
 * Checks the pixel combiners against results worked by hand, and checks how modes pick them. Each
 * table row runs through Apply, which hands a combiner the source's four channels and the weight
 * ia and returns the changed destination. The parameterised test compares that result with the
 * row's expected pixel. Further tests spot-check the HSV reciprocal table and run sampled colours
 * through a neutral HSV adjustment. Others match the per-mode combiner tables, compare the two
 * by-mode entries and convert float alphas into weights.
 */
#include "raster/RAS_Combine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

// Builds a pixel whose red, green and blue are all v, with alpha a.
RAS_pixel Grey(int v, int a) {
    return RAS_MakePixel(v, v, v, a);
}

// One table row: the combiner, the destination before the call, the source pixel, the weight ia
// and the destination expected after the call. The rows use weights from 0 to 256; in the copy
// rows 256 yields the source and 0 leaves the destination.
struct OperatorCase {
    const char* name;
    RAS_Combiner op;
    RAS_pixel dest;
    RAS_pixel source; // its channels are the source values
    int ia;
    RAS_pixel expected;
};

// Takes dest by value so the table row stays as it is: the combiner writes through the pointer
// into this copy, which is then returned. The source is split into four channels because the
// combiner takes them as separate ints.
RAS_pixel Apply(RAS_Combiner op, RAS_pixel dest, RAS_pixel source, int ia) {
    op(&dest, RAS_Red(source), RAS_Green(source), RAS_Blue(source), RAS_Alpha(source), ia);
    return dest;
}

// Worked by hand from the formulas; div truncates toward zero.
const OperatorCase kOperatorCases[] = {
    {"set stores the source", RAS_CombineSet, 0x12345678, 0x9abcdef0, 17, 0x9abcdef0},
    {"copy ia 256 gives the source", RAS_CombineCopy, Grey(10, 10), Grey(200, 200), 256,
     Grey(200, 200)},
    {"copy ia 0 gives the destination", RAS_CombineCopy, Grey(10, 10), Grey(200, 200), 0,
     Grey(10, 10)},
    // 255 + (-255 x 128) div 256 = 255 - 127
    {"copy negative difference truncates toward zero", RAS_CombineCopy, Grey(0, 0), Grey(255, 255),
     128, Grey(128, 128)},
    // 10 + (190 x 192) div 256 = 10 + 142
    {"copy positive difference", RAS_CombineCopy, Grey(200, 200), Grey(10, 10), 64, Grey(152, 152)},
    {"add clamps", RAS_CombineAdd, Grey(200, 200), Grey(100, 100), 256, Grey(255, 255)},
    // 10 + 32640 div 256
    {"add at half weight", RAS_CombineAdd, Grey(10, 10), Grey(255, 255), 128, Grey(137, 137)},
    {"dodge k 255 raises non-zero to 255", RAS_CombineDodge, Grey(1, 1), Grey(255, 255), 256,
     Grey(255, 255)},
    {"dodge k 255 keeps zero", RAS_CombineDodge, Grey(0, 0), Grey(255, 255), 256, Grey(0, 0)},
    {"dodge k 254 divides by 2", RAS_CombineDodge, Grey(1, 1), Grey(254, 254), 256, Grey(128, 128)},
    {"dodge k 254 clamps", RAS_CombineDodge, Grey(100, 100), Grey(254, 254), 256, Grey(255, 255)},
    {"dodge k 128", RAS_CombineDodge, Grey(64, 64), Grey(128, 128), 256, Grey(128, 128)},
    // 255 x 65280 >> 16 = 254.004
    {"multiply 255 x 255 at full weight", RAS_CombineMultiply, Grey(255, 255), Grey(255, 255), 256,
     Grey(254, 254)},
    {"multiply by black", RAS_CombineMultiply, Grey(200, 200), Grey(0, 0), 256, Grey(0, 0)},
    {"multiply by black at half weight", RAS_CombineMultiply, Grey(200, 200), Grey(0, 0), 128,
     Grey(100, 100)},
    {"multiply by mid grey", RAS_CombineMultiply, Grey(100, 100), Grey(128, 128), 256,
     Grey(50, 50)},
    {"overlay mid grey keeps mid grey", RAS_CombineOverlay, Grey(128, 128), Grey(128, 128), 256,
     Grey(128, 128)},
    {"overlay white on white", RAS_CombineOverlay, Grey(255, 255), Grey(255, 255), 256,
     Grey(255, 255)},
    // (32768 x 100 div 256) x 100 >> 15
    {"overlay black darkens", RAS_CombineOverlay, Grey(100, 100), Grey(0, 0), 256, Grey(39, 39)},
    // (-32512 x 200 div 256 + 65280) x 200 >> 15
    {"overlay white lightens", RAS_CombineOverlay, Grey(200, 200), Grey(255, 255), 256,
     Grey(243, 243)},
    {"coverage 0 leaves the pixel", RAS_CombineCoverageOp, 0x11223344, 0x00998877, 256, 0x11223344},
    {"coverage 255 stores the source opaque", RAS_CombineCoverageOp, 0x11223344, 0xff998877, 0,
     0xff998877},
    // 255 + (-255 x 127) div 256 = 129; alpha 0 + 128
    {"coverage 128", RAS_CombineCoverageOp, Grey(0, 0), RAS_MakePixel(255, 255, 255, 128), 0,
     RAS_MakePixel(129, 129, 129, 128)},
    {"coverage alpha saturates", RAS_CombineCoverageOp, Grey(0, 200),
     RAS_MakePixel(255, 255, 255, 128), 0, RAS_MakePixel(129, 129, 129, 255)},
    {"copy SA transparent source leaves the pixel", RAS_CombineCopySA, 0x11223344, 0x00ffffff, 256,
     0x11223344},
    {"copy SA opaque source at full weight", RAS_CombineCopySA, 0x11223344, 0xff998877, 256,
     0xff998877},
    // ia' = 128 x 128 div 256 = 64: 255 + (-255 x 192) div 256 = 64; alpha 0 + 64
    {"copy SA half alpha at half weight", RAS_CombineCopySA, Grey(0, 0),
     RAS_MakePixel(255, 255, 255, 127), 128, Grey(64, 64)},
    {"add SA transparent source leaves the pixel", RAS_CombineAddSA, 0x11223344, 0x00ffffff, 256,
     0x11223344},
    // Plain multiply at ia' = 1 would give 254 here.
    {"multiply SA transparent source leaves the pixel", RAS_CombineMultiplySA, Grey(255, 255),
     Grey(0, 0), 256, Grey(255, 255)},
    // Overlay has no transparency test: ia' = 1 still moves 128 to 127.
    {"overlay SA transparent source still moves", RAS_CombineOverlaySA, Grey(128, 128), Grey(0, 0),
     256, Grey(127, 127)},
    // R sector with G < B: base 383, hue 383 - 21 = 362, sat 191, low 50,
    // blue f(42) = 200 x 8362 div 16384 = 102; alpha from the source.
    {"HSV R sector base below zero", RAS_HSVAdjustPixel, RAS_MakePixel(200, 50, 100, 9),
     RAS_MakePixel(128, 128, 128, 128), 256, RAS_MakePixel(200, 50, 102, 128)},
    // Red 255 turns pure red by 190 steps: hue 190, blue f(2) = 247.
    {"HSV hue turn", RAS_HSVAdjustPixel, RAS_MakePixel(255, 0, 0, 255),
     RAS_MakePixel(255, 128, 128, 255), 256, RAS_MakePixel(0, 255, 247, 255)},
    {"HSV value to black", RAS_HSVAdjustPixel, Grey(100, 255), RAS_MakePixel(128, 128, 0, 255), 256,
     RAS_MakePixel(0, 0, 0, 255)},
    {"HSV SA transparent source writes alpha 0", RAS_HSVAdjustPixelSA,
     RAS_MakePixel(200, 50, 100, 255), RAS_MakePixel(128, 128, 128, 0), 256,
     RAS_MakePixel(200, 50, 102, 0)},
};

class OperatorTable : public ::testing::TestWithParam<OperatorCase> {};

TEST_P(OperatorTable, GivesTheWorkedResult) {
    const OperatorCase& c = GetParam();
    // Apply runs a second time only to build the failure message, which gtest evaluates just when
    // the check fails; both pixels print in hex.
    EXPECT_EQ(Apply(c.op, c.dest, c.source, c.ia), c.expected)
        << std::hex << "got 0x" << Apply(c.op, c.dest, c.source, c.ia) << " want 0x" << c.expected;
}

// Turns each row's description into a test name by replacing every character that is not a letter
// or digit with '_', so "add clamps" becomes add_clamps, as gtest accepts only such names. The
// cast to unsigned char keeps std::isalnum defined for negative char values.
INSTANTIATE_TEST_SUITE_P(Combine, OperatorTable, ::testing::ValuesIn(kOperatorCases),
                         [](const ::testing::TestParamInfo<OperatorCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// Spot-checks fixed entries of the table used by the HSV conversion, both ends included.
TEST(Combine, ReciprocalTable) {
    EXPECT_EQ(RAS_HSVReciprocalTable[0], 0);
    EXPECT_EQ(RAS_HSVReciprocalTable[1], 65535);
    EXPECT_EQ(RAS_HSVReciprocalTable[2], 32767);
    EXPECT_EQ(RAS_HSVReciprocalTable[150], 435);
    EXPECT_EQ(RAS_HSVReciprocalTable[255], 256);
}

// A neutral source (128, 128, 128) only runs the pixel through the hue circle
// and back: every colour comes back within the conversion's rounding.
TEST(Combine, HSVNeutralSourceRoundTrips) {
    // Largest difference seen on any channel across the whole sweep.
    int worst = 0;
    // Steps of 15 sample 18 values per channel, 0 to 255 inclusive, so every corner of the colour
    // cube is reached; each colour runs at three weights.
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15)
                for (int ia : {1, 128, 256}) {
                    RAS_pixel p = RAS_MakePixel(r, g, b, 77);
                    RAS_HSVAdjustPixel(&p, 128, 128, 128, 200, ia);
                    // The result's alpha is the source's 200, not the pixel's 77, at every weight.
                    ASSERT_EQ(RAS_Alpha(p), 200);
                    worst = std::max({worst, std::abs(RAS_Red(p) - r), std::abs(RAS_Green(p) - g),
                                      std::abs(RAS_Blue(p) - b)});
                }
    // Four steps is the rounding the trip around the hue circle may lose.
    EXPECT_LE(worst, 4);
}

TEST(Combine, TablesByMode) {
    // The plain entries for copy and multiply are the clamped variants, not RAS_CombineCopy and
    // RAS_CombineMultiply.
    const RAS_Combiner plain[] = {RAS_CombineCopyClamped, RAS_CombineAdd,
                                  RAS_CombineDodge,       RAS_CombineMultiplyClamped,
                                  RAS_CombineOverlay,     RAS_HSVAdjustPixel};
    const RAS_Combiner sourceAlpha[] = {RAS_CombineCopySA,    RAS_CombineAddSA,
                                        RAS_CombineDodgeSA,   RAS_CombineMultiplySA,
                                        RAS_CombineOverlaySA, RAS_HSVAdjustPixelSA};
    // The loop reads both arrays at every operator index, so RAS_MODE_OPERATOR_COUNT must not pass
    // their six entries. The bilinear flag leaves the choice unchanged; the source-alpha flag
    // switches to the SA variant.
    for (int op = 0; op < RAS_MODE_OPERATOR_COUNT; ++op) {
        EXPECT_EQ(RAS_CombinerTable[op], plain[op]) << op;
        EXPECT_EQ(RAS_CombinerForMode(op | RAS_MODE_FILTER_BILINEAR), plain[op]) << op;
        EXPECT_EQ(RAS_CombinerForMode(op | RAS_MODE_USE_SOURCE_ALPHA), sourceAlpha[op]) << op;
    }
    // Operator numbers past the table have no combiner, with or without a flag.
    EXPECT_EQ(RAS_CombinerForMode(6), nullptr);
    EXPECT_EQ(RAS_CombinerForMode(0xff | RAS_MODE_USE_SOURCE_ALPHA), nullptr);
}

TEST(Combine, ByModeEntries) {
    // Weight 0.5 becomes ia 128; copy then gives 255 + (-255 x 128) div 256 = 128, that is 0x80,
    // on all four channels of white over zero.
    EXPECT_EQ(RAS_CombinePixelValue(0, 0xffffffff, RAS_MODE_COPY, 0.5f), 0x80808080u);
    // Mode 6 has no combiner, so the pixel comes back unchanged.
    EXPECT_EQ(RAS_CombinePixelValue(0x11223344, 0xffffffff, 6, 1.0f), 0x11223344u);
    // Source-alpha copy at full weight: the operator adds ia' = sa + 1 to the
    // alpha, the clamped entry's coverage adds sa.
    RAS_pixel byMode = Grey(0, 0), clamped = Grey(0, 0);
    RAS_CombinePixelByMode(&byMode, 255, 255, 255, 100, 256, RAS_MODE_USE_SOURCE_ALPHA);
    RAS_CombinePixelByModeClamped(&clamped, 255, 255, 255, 100, 256, RAS_MODE_USE_SOURCE_ALPHA);
    EXPECT_EQ(RAS_Alpha(byMode), 101);
    EXPECT_EQ(RAS_Alpha(clamped), 100);
    EXPECT_EQ(RAS_Red(byMode), RAS_Red(clamped));
}

// The rows show the conversion: alpha x 256 truncated (0.3 gives 76.8, so 76; 0.99999 gives 255),
// clamped to 0..256, with NaN giving 0.
TEST(Combine, AlphaToWeight) {
    const struct {
        float alpha;
        int ia;
    } cases[] = {
        {1.0f, 256},    {0.5f, 128}, {0.3f, 76},  {0.0f, 0},
        {0.001f, 0},    {-0.5f, 0},  {2.0f, 256}, {std::numeric_limits<float>::quiet_NaN(), 0},
        {0.99999f, 255}};
    for (const auto& c : cases) EXPECT_EQ(RAS_AlphaToWeight(c.alpha), c.ia) << c.alpha;
}

} // namespace
