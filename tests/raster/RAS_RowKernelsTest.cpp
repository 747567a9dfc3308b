#include "raster/RAS_RowKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const int kWeights[] = {0, 1, 64, 128, 192, 255, 256};
const int kModes[] = {0, 1, 2, 3, 4, 5, 0x10000, 0x10001, 0x10002, 0x10003, 0x10004, 0x10005};

// Rows that pair every destination value with every source value in each
// channel (the channels take the pairs in different orders), with the source
// alpha following the pair index (-1), mixing transparent, opaque and partial
// pixels within groups of four (-2), or held at one value. Three extra pixels
// reach the kernels' tails.
struct Rows {
    std::vector<RAS_pixel> dst, src;
};

Rows AllPairs(int fixedSourceAlpha) {
    const int n = 65536 + 3;
    Rows rows;
    rows.dst.resize(n);
    rows.src.resize(n);
    for (int i = 0; i < n; ++i) {
        const int lo = i & 255, hi = (i >> 8) & 255;
        rows.dst[i] = RAS_MakePixel(hi, lo, lo, lo ^ 0x5a);
        // Per group of four: all transparent, all opaque, the two mixed,
        // the two with a partial one, and the pair index.
        static const int kMixed[5][4] = {
            {0, 0, 0, 0},       {255, 255, 255, 255}, {0, 255, 0, 255},
            {0, 255, 128, 255}, {-1, -1, -1, -1},
        };
        const int mixed = kMixed[(i / 4) % 5][i % 4];
        const int sa = fixedSourceAlpha == -2 ? (mixed < 0 ? hi : mixed)
                       : fixedSourceAlpha < 0 ? hi
                                              : fixedSourceAlpha;
        rows.src[i] = RAS_MakePixel(lo, hi, hi, sa);
    }
    return rows;
}

std::string Describe(const RAS_pixel* fast, const RAS_pixel* ref, const Rows& rows, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (fast[i] != ref[i]) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "pixel %zu: dst %08x src %08x: fast %08x reference %08x", i, rows.dst[i],
                          rows.src[i], fast[i], ref[i]);
            return text;
        }
    return "";
}

class RowKernelAgreement : public ::testing::TestWithParam<int> {};

// Every operator's selected (vector) kernel against its reference loop over
// all channel pairs at every weight of the table.
TEST_P(RowKernelAgreement, FastEqualsReference) {
    const int mode = GetParam();
    std::vector<int> sourceAlphas = {-1, -2};
    if (mode & RAS_MODE_USE_SOURCE_ALPHA)
        sourceAlphas.insert(sourceAlphas.end(), {0, 1, 2, 63, 127, 128, 200, 254, 255});
    for (int sa : sourceAlphas) {
        const Rows rows = AllPairs(sa);
        for (int ia : kWeights) {
            const RAS_RowKernel fast = RAS_SelectRowKernel(mode, ia);
            const RAS_RowKernel ref = RAS_SelectRowKernelRef(mode, ia);
            ASSERT_NE(fast, nullptr);
            ASSERT_NE(ref, nullptr);
            std::vector<RAS_pixel> a = rows.dst, b = rows.dst, pieces = rows.dst;
            fast(a.data(), rows.src.data(), int(a.size()), ia);
            ref(b.data(), rows.src.data(), int(b.size()), ia);
            ASSERT_TRUE(a == b) << "mode " << std::hex << mode << std::dec << " ia " << ia << " sa "
                                << sa << ": " << Describe(a.data(), b.data(), rows, a.size());
            // Pieces of 7 reach the narrower vector loops a wide kernel
            // hands its remainder to.
            for (size_t from = 0; from < pieces.size(); from += 7)
                fast(pieces.data() + from, rows.src.data() + from,
                     int(std::min<size_t>(7, pieces.size() - from)), ia);
            ASSERT_TRUE(pieces == b)
                << "pieces: mode " << std::hex << mode << std::dec << " ia " << ia << " sa " << sa
                << ": " << Describe(pieces.data(), b.data(), rows, b.size());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(RowKernels, RowKernelAgreement, ::testing::ValuesIn(kModes));

TEST(RowKernels, HalveFastEqualsReference) {
    const Rows rows = AllPairs(-1);
    std::vector<RAS_pixel> a = rows.dst, b = rows.dst;
    RAS_RowHalve(a.data(), rows.src.data(), int(a.size()), 128);
    RAS_RowHalveRef(b.data(), rows.src.data(), int(b.size()), 128);
    EXPECT_TRUE(a == b) << Describe(a.data(), b.data(), rows, a.size());
    RAS_pixel black = 0, white = 0xffffffff;
    RAS_RowHalveRef(&black, &white, 1, 128);
    EXPECT_EQ(black, 0x7f7f7f7fu);
}

TEST(RowKernels, Selection) {
    // Operators above 5 and the channel-copy byte have no kernel.
    for (int mode : {6, 0xff, 0xf3, 0x10006}) {
        EXPECT_EQ(RAS_SelectRowKernel(mode, 256), nullptr) << mode;
        EXPECT_EQ(RAS_SelectRowKernelRef(mode, 256), nullptr) << mode;
    }
    // The filter bits do not change the choice.
    EXPECT_EQ(RAS_SelectRowKernel(0x103, 100), RAS_SelectRowKernel(3, 100));

    // Copy at full weight stores the source; the source-alpha copy at full
    // weight is coverage (alpha + sa), below it the operator (alpha + ia').
    RAS_pixel src[2] = {0x64ffffff, 0x00123456};
    RAS_pixel dst[2] = {0x00000000, 0x11111111};
    RAS_SelectRowKernel(0, 256)(dst, src, 2, 256);
    EXPECT_EQ(dst[0], src[0]);
    EXPECT_EQ(dst[1], src[1]);
    RAS_pixel cov[2] = {0, 0x11111111};
    RAS_SelectRowKernel(RAS_MODE_USE_SOURCE_ALPHA, 256)(cov, src, 2, 256);
    EXPECT_EQ(RAS_Alpha(cov[0]), 0x64);
    EXPECT_EQ(cov[1], 0x11111111u);
    RAS_pixel sa[1] = {0};
    RAS_SelectRowKernel(RAS_MODE_USE_SOURCE_ALPHA, 255)(sa, src, 1, 255);
    EXPECT_EQ(RAS_Alpha(sa[0]), (255 * 0x65) / 256);
}

} // namespace
