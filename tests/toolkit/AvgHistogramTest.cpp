/*
 * Checks that AvgHistogram keeps a mean for each bin, fed by whole buffers and by single values.
 * It drops what falls outside its bins, reports 0 for bins never fed, and has no bins for a
 * negative size.
 */
#include "toolkit/AvgHistogram.h"

#include "tests/toolkit/DspTestBuffers.h"

#include <gtest/gtest.h>

namespace {

using dsptest::FromVector;
using dsptest::Values;

std::vector<double> Means(const AvgHistogram& h) {
    KIT_TypedBuf<double> out;
    h.GetValues(&out);
    return Values(out);
}

TEST(AvgHistogram, KeepsEachBinsMeanAndIgnoresWhatDoesNotFit) {
    AvgHistogram h(3);
    h.AddValues(FromVector({1, 2, 3}));
    h.AddValues(FromVector({3, 6}));       // a shorter buffer feeds the first bins
    h.AddValues(FromVector({9, 9, 9, 9})); // longer than the histogram: ignored
    h.AddValue(2, 5);
    h.AddValue(3, 100); // out of range
    h.AddValue(-1, 100);
    // Bin 0 averages 1 and 3 to 2, bin 1 averages 2 and 6 to 4, and bin 2 averages 3 and 5 to 4.
    EXPECT_EQ(Means(h), (std::vector<double>{2, 4, 4}));

    AvgHistogram empty(2);
    empty.AddValue(1, -3);
    EXPECT_EQ(Means(empty), (std::vector<double>{0, -3})) << "a bin never added stays 0";
    empty.Reset();
    EXPECT_EQ(Means(empty), (std::vector<double>{0, 0}));
    EXPECT_EQ(AvgHistogram(-4).GetNumBins(), 0);
}

} // namespace
