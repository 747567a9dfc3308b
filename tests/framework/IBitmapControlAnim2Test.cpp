/*
 * Tests how IBitmapControlAnim2 maps a time in milliseconds to a frame of a 31-frame strip:
 * ping-pong, restarting and cosine-eased, plus frequencies that give no usable period. FrameAt is
 * called directly with explicit times, so most tests need no clock. The last test drives a
 * ManualClock to show that the control turns dirty only when the clock's frame differs from the
 * one it last drew.
 */
#include "ControlTestKit.h"
#include "TestControls.h"

#include "framework/IBitmapControlAnim2.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 31-frame strip makes a forward sweep at 0.5 Hz last 2000 ms, so one frame spans 2000 / 31 ≈
// 64.5 ms. That is why 64 ms still shows frame 0 and 65 ms shows frame 1.
constexpr int kFrames = 31;

class IBitmapControlAnim2Test : public ::testing::Test, public ControlFixture {
protected:
    std::unique_ptr<RAS_MemBitmap> strip = MakeFrameStrip(4, 3, kFrames);
    // Declared after strip so that strip is built first; picture takes its raw pointer. The strip
    // is 4 pixels wide and 31 frames of 3 rows stacked.
    IBitmap picture{strip.get(), 4, 3 * kFrames, kFrames};
};

TEST_F(IBitmapControlAnim2Test, PingPongCycleTakesTwoPeriods) {
    // With ping-pong, one cycle at 0.5 Hz is 4000 ms, half forward and half back. At 1000 ms the
    // sweep is at 15.5 of 31 frames, which rounds down to 15.
    const IBitmapControlAnim2 logo(&plug, 0, 0, &picture, 0.5, true, false);
    const struct {
        uint64_t ms;
        int frame;
    } cases[] = {
        {0, 0},     {64, 0},    {65, 1},   {1000, 15}, {1999, 30}, // forward over 2000 ms
        {2000, 30}, {2065, 29}, {3999, 0},                         // and back
        {4000, 0},  {5000, 15},                                    // the next cycle
    };
    for (const auto& c : cases) EXPECT_EQ(logo.FrameAt(c.ms), c.frame) << c.ms;
}

TEST_F(IBitmapControlAnim2Test, FramesAdvanceStepByStepNotByLeaps) {
    // Each form moves a frame or two at a time, never leaping across the
    // strip; the plain one passes through every frame.
    for (bool easing : {false, true}) {
        // Samples every millisecond of one whole ping-pong cycle.
        const IBitmapControlAnim2 logo(&plug, 0, 0, &picture, 0.5, true, easing);
        std::vector<bool> seen(kFrames, false);
        int last = logo.FrameAt(0);
        for (uint64_t ms = 0; ms <= 4000; ++ms) {
            const int f = logo.FrameAt(ms);
            // The plain form may move at most one frame per millisecond and the eased form at most
            // two, since its middle runs faster.
            ASSERT_LE(std::abs(f - last), easing ? 2 : 1) << ms;
            seen[f] = true;
            last = f;
        }
        // Both ends of the strip must be reached. Only the plain form is required to show every
        // frame.
        EXPECT_TRUE(seen[0] && seen[kFrames - 1]) << "easing " << easing;
        if (!easing) {
            for (int f = 0; f < kFrames; ++f) EXPECT_TRUE(seen[f]) << f;
        }
    }
}

TEST_F(IBitmapControlAnim2Test, CosineEasingIsSlowAtTheEnds) {
    // The cosine lags the plain form near the start and catches up at the turn. At 1000 ms it
    // shows 14 where the plain form shows 15, and at 1999 ms both show 30.
    const IBitmapControlAnim2 logo(&plug, 0, 0, &picture, 0.5, true, true);
    EXPECT_EQ(logo.FrameAt(0), 0);
    EXPECT_EQ(logo.FrameAt(100), 0) << "still at rest a twentieth of the way";
    EXPECT_EQ(logo.FrameAt(1000), 14) << "the plain form is at 15 by then";
    EXPECT_EQ(logo.FrameAt(1999), 30);
    EXPECT_EQ(logo.FrameAt(3999), 0);
    EXPECT_EQ(logo.FrameAt(4000), 0);
}

TEST_F(IBitmapControlAnim2Test, WithoutPingPongTheCycleRestarts) {
    // At 1.0 Hz without ping-pong the period is 1000 ms: 999 ms is the last frame and 1000 ms
    // starts over at 0.
    const IBitmapControlAnim2 logo(&plug, 0, 0, &picture, 1.0, false, false);
    EXPECT_EQ(logo.FrameAt(999), 30);
    EXPECT_EQ(logo.FrameAt(1000), 0);
}

TEST_F(IBitmapControlAnim2Test, FrequencyWithoutAPeriodStaysOnTheFirstFrame) {
    // Zero and negative frequencies have no period. 2000 Hz gives a period under a millisecond,
    // and 1e-300 gives one of about 1e300 seconds, beyond any millisecond count. Each is expected
    // to hold frame 0.
    for (double frequency : {0.0, -1.0, 2000.0, 1e-300}) {
        const IBitmapControlAnim2 logo(&plug, 0, 0, &picture, frequency, true, true);
        EXPECT_EQ(logo.FrameAt(123456), 0) << frequency;
    }
}

TEST_F(IBitmapControlAnim2Test, DirtyOnlyWhenTheFrameChanged) {
    ManualClock clock;
    // 4,000,000 ms is exactly 1000 cycles of 4000 ms, so the clock's frame matches the frame 0
    // drawn at construction.
    clock.Set(4000000); // a whole number of cycles: frame 0
    IBitmapControlAnim2 logo(&plug, 10, 20, &picture, 0.5, true, false);
    // The rect is the given position plus one 4 x 3 frame.
    EXPECT_EQ(logo.GetRECT(), IRECT(10, 20, 14, 23));
    EXPECT_FALSE(logo.IsDirty()) << "frame 0 is what was drawn last";
    clock.Advance(1000);
    EXPECT_TRUE(logo.IsDirty());
    EXPECT_EQ(FrameShown(&logo, 10, 20), 15) << "index 15 passed as frame number 15";
    EXPECT_FALSE(logo.IsDirty());
    // A frame lasts about 64.5 ms, so one more millisecond stays on frame 15 and needs no redraw.
    clock.Advance(1);
    EXPECT_FALSE(logo.IsDirty()) << "same frame a millisecond later";
}

} // namespace
