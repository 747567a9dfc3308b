/*
 * Checks phase-vocoder frequency estimation. ComputeRealFrequencies turns successive frames of bin
 * phases into per-bin frequencies, and ComputePhases turns frequencies into phases. The estimate
 * depends on phase kept between calls, so several frames are fed and Reset clears that state
 * between partials. The static helpers fold a phase into three different ranges, with the ends at
 * plus and minus pi going different ways. Mismatched buffer sizes and a zero size must do nothing.
 */
#include "toolkit/FreqAdjustObj3.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A partial at frequency f, seen by bin i of frames one hop apart, advances
// its phase by 2 pi f hop / sr per frame: the estimate recovers f for every
// bin within two bins of it.
TEST(FreqAdjustObj3, RecoversTheFrequencyOfASteadyPartial) {
    const int N = 64, overlap = 4;
    // binHz is 15.625 and hop is 16 samples.
    const double sr = 1000.0, binHz = sr / N, hop = N / overlap;
    FreqAdjustObj3 adjust(N, overlap, 1, sr);
    ASSERT_EQ(adjust.GetNumBins(), N / 2);
    KIT_TypedBuf<double> phases, freqs;
    phases.Set(nullptr, N / 2);
    freqs.Set(nullptr, N / 2);
    // Two partials near bin 10 (156.25 Hz): 159.55 Hz above it and 149.25 Hz below.
    const double f[] = {10 * binHz + 3.3, 10 * binHz - 7.0};
    for (double hz : f) {
        adjust.Reset(N, overlap, 1, sr);
        for (int frame = 0; frame < 3; ++frame) {
            for (int i = 0; i < N / 2; ++i)
                phases[i] = FreqAdjustObj3::WrapPhase(2 * kPi * hz * hop * frame / sr + 0.1 * i);
            adjust.ComputeRealFrequencies(phases, freqs);
        }
        // Bins 9 to 11 all see the partial within two bins.
        for (int i = 9; i <= 11; ++i) EXPECT_NEAR(freqs[i], hz, 1e-9) << hz << " bin " << i;
    }
}

// Phases from frequencies and back give the frequencies again.
TEST(FreqAdjustObj3, PhasesFromFrequenciesGiveThemBack) {
    const int N = 32;
    FreqAdjustObj3 synth(N, 4, 2, 8000), analysis(N, 4, 2, 8000);
    KIT_TypedBuf<double> freqs, phases, back;
    freqs.Set(nullptr, N / 2);
    phases.Set(nullptr, N / 2);
    back.Set(nullptr, N / 2);
    // Bins are 250 Hz apart at 8000 Hz and N = 32, so each frequency lies within 40 Hz of its bin
    // centre.
    for (int i = 0; i < N / 2; ++i) freqs[i] = i * 250.0 + (i % 3 - 1) * 40.0;
    // Both objects keep phase between frames and advance in step.
    for (int frame = 0; frame < 5; ++frame) {
        synth.ComputePhases(freqs, phases);
        analysis.ComputeRealFrequencies(phases, back);
    }
    for (int i = 0; i < N / 2; ++i) EXPECT_NEAR(back[i], freqs[i], 1e-8) << i;

    KIT_TypedBuf<double> wrong;
    wrong.Set(nullptr, 3);
    back[0] = 77;
    analysis.ComputeRealFrequencies(wrong, back); // counts differ: nothing
    EXPECT_EQ(back[0], 77);
    // A zero size gives no bins.
    FreqAdjustObj3 none(0, 4, 1, 44100);
    EXPECT_EQ(none.GetNumBins(), 0);
}

TEST(FreqAdjustObj3, PhaseHelpersWrapIntoTheirRanges) {
    struct Case {
        double x, wrapped, principal, positive;
    } cases[] = {
        {0.5, 0.5, 0.5, 0.5},
        {4.0, 4.0 - 2 * kPi, 4.0 - 2 * kPi, 4.0},
        {-4.0, 2 * kPi - 4.0, 2 * kPi - 4.0, 2 * kPi - 4.0},
        {kPi, kPi, -kPi, kPi},
        {-kPi, kPi, kPi, kPi},
        {7 * kPi + 0.25, -kPi + 0.25, -kPi + 0.25, kPi + 0.25},
    };
    for (const Case& c : cases) {
        // WrapPhase maps into (-pi, pi], keeping pi and sending -pi to pi.
        EXPECT_NEAR(FreqAdjustObj3::WrapPhase(c.x), c.wrapped, 1e-12) << c.x;
        // PrincipalPhase maps into [-pi, pi), sending pi to -pi.
        EXPECT_NEAR(FreqAdjustObj3::PrincipalPhase(c.x), c.principal, 1e-12) << c.x;
        // WrapPhasePositive maps into [0, 2 pi): 4.0 stays 4.0 and -4.0 becomes 2 pi - 4.
        EXPECT_NEAR(FreqAdjustObj3::WrapPhasePositive(c.x), c.positive, 1e-12) << c.x;
    }
}

} // namespace
