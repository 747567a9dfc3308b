/*
 * Checks the two smoothing histograms through their public calls. Each test builds a histogram,
 * feeds it with AddValue or AddValues, reads it back through Read and compares the result with
 * numbers worked by hand. The plain form blends each bin linearly. The dB form blends levels that
 * DspUtils has normalised to its dB range, then converts them back.
 */
#include "toolkit/SmoothAvgHistogram.h"

#include "tests/toolkit/DspTestBuffers.h"
#include "toolkit/DspUtilsScale.h"
#include "toolkit/SmoothAvgHistogramDB.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using dsptest::FromVector;
using dsptest::Values;

// Copies the values into a vector so that EXPECT_EQ can compare every bin at once. It serves both
// histogram types, since each has a const GetValues that fills a buffer.
template <typename H> std::vector<double> Read(const H& h) {
    KIT_TypedBuf<double> out;
    h.GetValues(&out);
    return Values(out);
}

TEST(SmoothAvgHistogram, SmoothsEachBinTowardItsInput) {
    SmoothAvgHistogram h(2, 0.75, 1.0);
    EXPECT_EQ(Read(h), (std::vector<double>{1, 1}));
    h.AddValues(FromVector({5, -3}));
    // With the factor 0.75 and a start of 1: 0.25 * 5 + 0.75 * 1 = 2 and 0.25 * -3 + 0.75 * 1 = 0.
    EXPECT_EQ(Read(h), (std::vector<double>{2, 0})); // 0.25 x + 0.75 v
    h.AddValue(1, 4);
    h.AddValue(2, 99);
    // Bin 1 goes from 0 to 0.25 * 4 = 1. The expected values show that index 2, past the two bins,
    // changes nothing.
    EXPECT_EQ(Read(h), (std::vector<double>{2, 1}));
    h.AddValues(FromVector({1})); // not the bin count: ignored
    h.AddValues(FromVector({1, 1, 1}));
    EXPECT_EQ(Read(h), (std::vector<double>{2, 1}));
    h.SetValues(FromVector({7, 8}));
    EXPECT_EQ(Read(h), (std::vector<double>{7, 8}));
    h.Reset();
    // Reset returns to the third constructor argument, here 1, not to zero.
    EXPECT_EQ(Read(h), (std::vector<double>{1, 1}));
}

// The dB form smooths normalised levels: the reference converts, smooths and
// converts back by hand.
TEST(SmoothAvgHistogramDB, SmoothsInNormalisedDecibels) {
    const double minDb = -120, maxDb = 0, s = 0.5;
    SmoothAvgHistogramDB h(3, s, 0.001, minDb, maxDb);
    const std::vector<double> start = Read(h);
    for (double v : start) EXPECT_NEAR(v, 0.001, 1e-15);

    const std::vector<double> x = {1.0, 1e-4, 0.3};
    h.AddValues(FromVector(x));
    h.AddValues(FromVector(x));
    const std::vector<double> got = Read(h);
    const double d0 = DspUtils::AmpToDbNormRange(0.001, minDb, maxDb);
    for (int i = 0; i < 3; ++i) {
        const double y = DspUtils::AmpToDbNormRange(x[i], minDb, maxDb);
        // Two AddValues calls are two smoothing steps from the start level d0, each in the
        // normalised domain.
        double v = (1 - s) * y + s * d0;
        v = (1 - s) * y + s * v;
        EXPECT_NEAR(got[i], DspUtils::NormDbToAmp(v, minDb, maxDb), 1e-12) << i;
    }
    // Equal steps in dB: the mean of 1.0 and 0.01 lands on 0.1, not 0.505.
    SmoothAvgHistogramDB mid(1, 0.5, 0.01, minDb, maxDb);
    mid.AddValue(0, 1.0);
    // 1.0 is 0 dB and 0.01 is -40 dB, so halfway with factor 0.5 is -20 dB, which is amplitude
    // 0.1.
    EXPECT_NEAR(Read(mid)[0], 0.1, 1e-9);
    mid.SetValues(FromVector({0.5}));
    EXPECT_NEAR(Read(mid)[0], 0.5, 1e-12);
    mid.Reset();
    EXPECT_NEAR(Read(mid)[0], 0.01, 1e-12);
}

} // namespace
