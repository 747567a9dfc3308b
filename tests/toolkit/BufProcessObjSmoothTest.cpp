/*
 * Tests BufProcessObjSmooth, which owns two processors. A parameter change goes to the idle one,
 * the next block crossfades from the running one to it, and from then on it runs alone until the
 * next change swaps them back. Reset sizes are kept only when positive and are forwarded to both
 * processors, and with no processors Process leaves the output empty.
 */
#include "toolkit/BufProcessObjSmooth.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Multiplies by its parameter; records its resets.
class Gain : public BufProcessObj {
public:
    explicit Gain(double gain) : mGain(gain) {}
    // Records each call instead of acting on it, so the test can read what the smoother forwards.
    void Reset(int blockSize, int overlapping) override {
        resets.push_back({blockSize, overlapping});
    }
    void SetParameter(double value) override { mGain = value; }
    void Process(const KIT_TypedBuf<double>& in, KIT_TypedBuf<double>* out) override {
        out->Resize(in.GetSize());
        for (int i = 0; i < in.GetSize(); ++i) (*out)[i] = in[i] * mGain;
    }
    std::vector<std::pair<int, int>> resets;

private:
    double mGain;
};

KIT_TypedBuf<double> Ones(int n) {
    KIT_TypedBuf<double> b;
    b.Resize(n);
    for (int i = 0; i < n; ++i) b[i] = 1.0;
    return b;
}

TEST(BufProcessObjSmooth, CrossfadesOverTheMiddleThirdOnAChange) {
    auto current = std::make_unique<Gain>(2.0);
    auto next = std::make_unique<Gain>(2.0);
    BufProcessObjSmooth smooth(std::move(current), std::move(next));
    const int n = 101; // m = 100: a = 33, b = 66
    const KIT_TypedBuf<double> in = Ones(n);
    KIT_TypedBuf<double> out;
    smooth.Process(in, &out); // nothing pending: the current processor alone
    for (int i = 0; i < n; ++i) ASSERT_EQ(out[i], 2.0);

    smooth.SetParameter(5.0);
    smooth.Process(in, &out);
    ASSERT_EQ(out.GetSize(), n);
    for (int i = 0; i < n; ++i) {
        // Sample 50, for example, has g = 17/33, so the expected output is 2 + 3 × 17/33 ≈ 3.545.
        const double g = i < 33 ? 0.0 : i < 66 ? (i - 33.0) / 33.0 : 1.0;
        ASSERT_NEAR(out[i], 2.0 * (1 - g) + 5.0 * g, 1e-12) << i;
    }
    // The new processor carries on alone.
    smooth.Process(in, &out);
    for (int i = 0; i < n; ++i) ASSERT_EQ(out[i], 5.0);
    // A second change goes back through the other processor.
    smooth.SetParameter(1.0);
    smooth.Process(in, &out);
    // The first sample still comes wholly from the gain-5 processor and the last wholly from the
    // one now set to 1.
    EXPECT_EQ(out[0], 5.0);
    EXPECT_EQ(out[n - 1], 1.0);
}

TEST(BufProcessObjSmooth, ResetKeepsPositiveSizesAndPassesThemOn) {
    auto a = std::make_unique<Gain>(1.0);
    auto b = std::make_unique<Gain>(1.0);
    Gain* pa = a.get();
    Gain* pb = b.get();
    BufProcessObjSmooth smooth(std::move(a), std::move(b));
    smooth.Reset(512, 4);
    // Zero and negative sizes leave 512 and 4 stored, and the forwarded reset carries the stored
    // pair, so each processor records it twice.
    smooth.Reset(0, -1);
    EXPECT_EQ(smooth.GetBlockSize(), 512);
    EXPECT_EQ(smooth.GetOverlapping(), 4);
    const std::vector<std::pair<int, int>> want = {{512, 4}, {512, 4}};
    EXPECT_EQ(pa->resets, want);
    EXPECT_EQ(pb->resets, want);
}

TEST(BufProcessObjSmooth, GainEdgesForTinyBlocks) {
    EXPECT_EQ(BufProcessObjSmooth::CrossfadeGain(0, 1), 1.0); // m = 0: straight to the new
    // With two samples the ramp has no middle: the first sample is all old and the second all new.
    EXPECT_EQ(BufProcessObjSmooth::CrossfadeGain(0, 2), 0.0);
    EXPECT_EQ(BufProcessObjSmooth::CrossfadeGain(1, 2), 1.0);
    BufProcessObjSmooth empty(nullptr, nullptr);
    KIT_TypedBuf<double> out;
    empty.Process(Ones(3), &out); // nothing to run
    EXPECT_EQ(out.GetSize(), 0);
}

} // namespace
