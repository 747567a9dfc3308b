/*
 * Tests a level meter on a parameter ranging from -120 to 12 dB. With decay on, each idle pass
 * lowers the level by 1.2 dB, and the floor is -60, so anything lower is lifted to it. A frozen
 * meter keeps showing its last value, informing the host wraps each pass in one begin, inform and
 * end, and sample blocks set the level to a smoothed RMS in dB.
 */
#include "ControlTestKit.h"

#include "framework/VuMeterControl.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Meters on parameter 0, a level of -120 .. 12 dB.
class VuMeterControlTest : public ::testing::Test, public ControlFixture {
protected:
    // Builds a meter on parameter 0 at the origin with the fixture's ten-frame picture; decay and
    // informing the host are the two switches.
    VuMeterControl Meter(bool decay, bool inform = false) {
        return VuMeterControl(&plug, 0, 0, 0, &picture, 0, decay, inform);
    }
    double Level() const { return plug.GetParam(0)->Value(); }
    // The value the meter shows once the GUI thread picked it up.
    double Shown(VuMeterControl& meter) {
        meter.TakePendingValues();
        return meter.GetValue();
    }

    std::unique_ptr<RAS_MemBitmap> strip = MakeFrameStrip(4, 4, 10);
    IBitmap picture{strip.get(), 4, 40, 10};
};

TEST_F(VuMeterControlTest, DecayFallsOnEachIdlePassDownToTheFloor) {
    // Each row gives a starting level, then the level after one and after two idle passes: -60 is
    // reached from above and forced from below.
    const struct {
        double start;
        double after1, after2;
    } cases[] = {{-10.0, -11.2, -12.4},
                 {-59.0, -60.0, -60.0},
                 {-60.0, -60.0, -60.0},
                 {-90.0, -60.0, -60.0},
                 {12.0, 10.8, 9.6}};
    for (const auto& c : cases) {
        plug.GetParam(0)->Set(c.start);
        VuMeterControl meter = Meter(true);
        meter.OnGUIIdle();
        EXPECT_NEAR(Level(), c.after1, 1e-12) << c.start;
        // The decayed level also reaches the display as the parameter's normalized value.
        EXPECT_DOUBLE_EQ(Shown(meter), plug.GetParam(0)->GetNormalized()) << c.start;
        meter.OnGUIIdle();
        EXPECT_NEAR(Level(), c.after2, 1e-12) << c.start;
    }
}

TEST_F(VuMeterControlTest, WithoutDecayIdleLeavesTheLevel) {
    plug.GetParam(0)->Set(-10.0);
    VuMeterControl meter = Meter(false);
    meter.OnGUIIdle();
    EXPECT_EQ(Level(), -10.0);
}

TEST_F(VuMeterControlTest, FrozenMeterIgnoresValuesWhileItsParameterFalls) {
    plug.GetParam(0)->Set(-10.0);
    VuMeterControl meter = Meter(true);
    meter.SetValueFromPlug(0.3);
    EXPECT_EQ(Shown(meter), 0.3);
    meter.SetFrozen(true);
    EXPECT_TRUE(meter.GetFrozen());
    meter.SetValueFromPlug(0.7);
    meter.OnGUIIdle(); // its own decay's value is ignored too
    EXPECT_EQ(Shown(meter), 0.3);
    // The parameter keeps decaying while frozen: -10 minus 1.2 is -11.2.
    EXPECT_NEAR(Level(), -11.2, 1e-12);
    meter.SetFrozen(false);
    meter.OnGUIIdle();
    EXPECT_DOUBLE_EQ(Shown(meter), plug.GetParam(0)->GetNormalized());
}

TEST_F(VuMeterControlTest, InformingTheHostIsOneGestureEachPass) {
    plug.GetParam(0)->Set(-120.0);
    VuMeterControl meter = Meter(false, true);
    meter.OnGUIIdle();
    // At -120, the bottom of its range, the parameter is informed as normalized 0.
    EXPECT_EQ(plug.mLog,
              std::vector<std::string>({"Begin 0", "Inform 0 0.000000 -120.000000", "End 0"}));
    meter.SetInformHost(false);
    meter.OnGUIIdle();
    // No new log lines appear once informing is off.
    EXPECT_EQ(plug.mLog.size(), 3u);
}

TEST_F(VuMeterControlTest, LevelFromSamplesIsSmoothedRmsInDb) {
    VuMeterControl meter = Meter(false);
    const double half[4] = {0.5, -0.5, 0.5, -0.5}, silent[4] = {};
    const double* mono[] = {half};
    meter.SetLevelFromSamples(mono, 1, 4, 0);
    // A square wave of amplitude 0.5 has an RMS of 0.5, about -6.02 dB.
    const double halfDb = 20.0 * std::log10(0.5);
    EXPECT_NEAR(Level(), halfDb, 1e-9) << "the first reading is taken whole";
    EXPECT_DOUBLE_EQ(Shown(meter), plug.GetParam(0)->GetNormalized());
    const double* quiet[] = {silent};
    meter.SetLevelFromSamples(quiet, 1, 4, 0);
    EXPECT_NEAR(Level(), 0.1 * -60.0 + 0.9 * halfDb, 1e-9) << "silence reads -60, smoothed";

    // This is a new meter, so its first reading is again taken whole: channels with RMS 0.5 and 0
    // average to 0.25.
    VuMeterControl stereo = Meter(false);
    const double* pair[] = {half, silent};
    stereo.SetLevelFromSamples(pair, 2, 4, 0);
    EXPECT_NEAR(Level(), 20.0 * std::log10(0.25), 1e-9) << "the mean of the two channels' rms";
}

TEST_F(VuMeterControlTest, NoSamplesNoChannelsOrAFlatRangeStayFinite) {
    const double half[2] = {0.5, 0.5};
    const double* mono[] = {half};
    const struct {
        const double* const* channels;
        int nChannels, nSamples;
    } cases[] = {{mono, 1, 0}, {mono, 0, 2}, {nullptr, 2, 2}, {mono, 1, -3}};
    // Zero samples, zero channels, a null channel array and a negative count must all read as -60.
    for (const auto& c : cases) {
        VuMeterControl meter = Meter(false);
        meter.SetLevelFromSamples(c.channels, c.nChannels, c.nSamples, 0);
        EXPECT_EQ(Level(), -60.0) << c.nChannels << " " << c.nSamples;
    }
    // With a range of zero width, the level must stay at -30 and the shown value at 0.
    plug.GetParam(2)->InitDouble("Flat", -30.0, -30.0, -30.0, 0.0);
    ASSERT_EQ(plug.GetParam(2)->GetMax(), plug.GetParam(2)->GetMin());
    VuMeterControl flat(&plug, 0, 0, 2, &picture, 0, true, false);
    flat.SetLevelFromSamples(mono, 1, 2, 2);
    flat.OnGUIIdle();
    EXPECT_EQ(plug.GetParam(2)->Value(), -30.0);
    EXPECT_EQ(Shown(flat), 0.0);
}

} // namespace
