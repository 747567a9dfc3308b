/*
 * Checks that a multi-channel delay line outputs each channel's input late by the set delay, with
 * zeros before the first sample, across blocks of any size including zero, and whether the output
 * overwrites the input or not. It also checks that changing the delay drops the stored samples and
 * that processing allocates nothing.
 */
#include "framework/NChanDelayLine.h"

#include "tests/support/AllocCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Blocks of varying size through a 2-channel line: the output is the input
// delay samples late, across block edges, in place and out of place.
TEST(NChanDelayLine, DelaysEveryChannelAcrossBlocks) {
    for (int delay : {0, 1, 5, 64}) {
        NChanDelayLine line(2, delay);
        EXPECT_EQ(line.GetDelay(), delay);
        std::vector<double> in0, in1, out0, out1;
        int t = 0;
        for (int size : {3, 1, 7, 64, 2, 0, 11}) {
            std::vector<double> a(size), b(size), outB(size);
            for (int i = 0; i < size; ++i, ++t) {
                // Channel 0 counts 1, 2, 3 ... and channel 1 counts the negatives, so each sample
                // marks its own position and a wrong delay or crossed channels show up.
                a[i] = t + 1;
                b[i] = -(t + 1);
            }
            in0.insert(in0.end(), a.begin(), a.end());
            in1.insert(in1.end(), b.begin(), b.end());
            double* ins[2] = {a.data(), b.data()};
            double* outs[2] = {a.data(), outB.data()}; // channel 0 in place
            line.ProcessBlock(ins, outs, 2, size);
            out0.insert(out0.end(), a.begin(), a.end());
            out1.insert(out1.end(), outB.begin(), outB.end());
        }
        for (size_t i = 0; i < out0.size(); ++i) {
            // With delay 5, output sample 7 must equal input sample 2, and outputs 0 to 4 must be
            // zero.
            const double want0 = int(i) < delay ? 0.0 : in0[i - delay];
            const double want1 = int(i) < delay ? 0.0 : in1[i - delay];
            ASSERT_EQ(out0[i], want0) << delay << " at " << i;
            ASSERT_EQ(out1[i], want1) << delay << " at " << i;
        }
    }
}

TEST(NChanDelayLine, SetDelaySilencesAndProcessingDoesNotAllocate) {
    NChanDelayLine line(1, 4);
    double block[4] = {1, 2, 3, 4};
    double* ptr[1] = {block};
    line.ProcessBlock(ptr, ptr, 1, 4);
    // After the delay shrinks to 2, the four held samples are gone, so the next block starts with
    // two zeros.
    EXPECT_TRUE(line.SetDelay(2));
    double again[4] = {5, 6, 7, 8};
    double* ptr2[1] = {again};
    {
        testsupport::AllocCounter counter;
        line.ProcessBlock(ptr2, ptr2, 1, 4);
        // A zero-length block with null inputs must do nothing and allocate nothing either.
        line.ProcessBlock(nullptr, ptr2, 1, 0);
        EXPECT_EQ(counter.Count(), 0);
    }
    EXPECT_EQ(again[0], 0.0) << "the old samples are gone";
    EXPECT_EQ(again[1], 0.0);
    EXPECT_EQ(again[2], 5.0);
    EXPECT_EQ(again[3], 6.0);
}

} // namespace
