/*
 * Checks the three per-bin envelopes of the plain and the decibel histogram by reading them back
 * through one helper after each kind of update. The readings fit each envelope moving part way
 * toward any value beyond it, starting from a value that Reset restores.
 */
#include "toolkit/MinMaxAvgHistogram.h"

#include "tests/toolkit/DspTestBuffers.h"
#include "toolkit/MinMaxAvgHistogramDB.h"

#include <gtest/gtest.h>

namespace {

using dsptest::FromVector;
using dsptest::Values;

struct Envelopes {
    std::vector<double> min, max, avg;
};

// Copies all three envelopes into plain vectors, so that one comparison covers a whole envelope.
template <typename H> Envelopes Read(const H& h) {
    KIT_TypedBuf<double> a, b, c;
    h.GetMinValues(&a);
    h.GetMaxValues(&b);
    h.GetAvgValues(&c);
    return {Values(a), Values(b), Values(c)};
}

TEST(MinMaxAvgHistogram, EachEnvelopeMovesOnlyOutward) {
    // Two bins. Both envelopes start at 1, as the reset shows, and the readings fit a half-way
    // move: bin 0's maximum becomes 0.5 * 1 + 0.5 * 3 = 2, and its average reads as the midpoint
    // (1 + 2) / 2 = 1.5.
    MinMaxAvgHistogram h(2, 0.5, 1.0);
    h.AddValues(FromVector({3, -1})); // bin 0 raises the maximum, bin 1 lowers the minimum
    Envelopes e = Read(h);
    EXPECT_EQ(e.min, (std::vector<double>{1, 0}));
    EXPECT_EQ(e.max, (std::vector<double>{2, 1}));
    EXPECT_EQ(e.avg, (std::vector<double>{1.5, 0.5}));
    h.AddValue(0, 1.5); // between the envelopes: nothing moves
    h.AddValue(5, 9);   // out of range
    // A buffer longer than the bin count leaves every envelope as it was.
    h.AddValues(FromVector({9, 9, 9}));
    e = Read(h);
    EXPECT_EQ(e.max, (std::vector<double>{2, 1}));
    // Bin 0's minimum moves half way from 1 toward -3, to -1.
    h.AddValues(FromVector({-3})); // a shorter buffer feeds the first bins
    EXPECT_EQ(Read(h).min, (std::vector<double>{-1, 0}));
    h.SetValues(FromVector({4, 5}));
    EXPECT_EQ(Read(h).avg, (std::vector<double>{4, 5}));
    h.Reset();
    EXPECT_EQ(Read(h).min, (std::vector<double>{1, 1}));
}

TEST(MinMaxAvgHistogramDB, EnvelopesInDecibelsReadBackAsAmplitudes) {
    // The envelopes sit at 0 dB and -80 dB, which average to -40 dB and read back as 0.01.
    MinMaxAvgHistogramDB h(1, 0.0, 0.01, -120, 0); // s = 0 follows each extreme at once
    h.AddValue(0, 1.0);
    h.AddValue(0, 0.0001);
    const Envelopes e = Read(h);
    EXPECT_NEAR(e.max[0], 1.0, 1e-12);
    EXPECT_NEAR(e.min[0], 0.0001, 1e-15);
    EXPECT_NEAR(e.avg[0], 0.01, 1e-12) << "the mean is taken in dB";
    h.SetValues(FromVector({0.5}));
    EXPECT_NEAR(Read(h).max[0], 0.5, 1e-12);
    h.Reset();
    EXPECT_NEAR(Read(h).min[0], 0.01, 1e-12);
}

} // namespace
