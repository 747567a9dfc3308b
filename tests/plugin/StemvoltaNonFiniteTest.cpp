// A host may hand the plug-in NaN or infinite samples (a broken plug-in
// upstream). The chain treats them as silence where they enter and recovers
// as soon as they stop: every output sample stays finite, the tone returns at
// its level, and the audio thread neither allocates nor writes a report.
#include "framework/IGraphicsFolder.h"
#include "plugin/offhost/StemvoltaOfflineHost.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/StemvoltaTestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using testmodels::HostBlock;

constexpr double kPi = 3.14159265358979323846;
constexpr int kBlock = 512;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::unique_ptr<StemvoltaOfflineHost> MakeShippedPlug(double rate) {
    auto plug = std::make_unique<StemvoltaOfflineHost>(new IGraphicsFolder("plugin/resources"));
    plug->Start(rate, kBlock, 2);
    return plug;
}

struct BurstRun {
    std::vector<double> out; // channel 0, every block
    int64_t allocations = 0; // from the burst block on
    std::string errors;      // standard error from the burst block on
};

// Three seconds of a 440 Hz tone in blocks; with `burst` the block at one
// second carries NaN and infinite samples on both channels, and half a second
// later the host restarts the transport (a reset, which keeps the
// predictor's history).
BurstRun PlayTone(double rate, bool burst) {
    auto plug = MakeShippedPlug(rate);
    HostBlock host(2, kBlock);
    const int blocks = static_cast<int>(3 * rate / kBlock);
    const int burstBlock = static_cast<int>(rate / kBlock);
    const int resetBlock = burstBlock + static_cast<int>(rate / 2 / kBlock);
    BurstRun run;
    run.out.reserve(static_cast<size_t>(blocks) * kBlock); // no allocation while counting
    std::unique_ptr<testsupport::AllocCounter> counter;
    for (int b = 0; b < blocks; ++b) {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlock; ++i)
                host.in[c][i] = 0.5 * std::sin(2 * kPi * 440.0 * (b * kBlock + i) / rate);
        if (b == burstBlock) {
            if (burst)
                for (int c = 0; c < 2; ++c)
                    for (int i = 100; i < 164; ++i)
                        host.in[c][i] = i % 3 == 0 ? kNaN : (i % 3 == 1 ? kInf : -kInf);
            testing::internal::CaptureStderr();
            counter = std::make_unique<testsupport::AllocCounter>();
        }
        if (b == resetBlock) plug->transportRunning = true;
        host.Process(*plug);
        run.out.insert(run.out.end(), host.out[0].begin(), host.out[0].end());
    }
    run.allocations = counter->Count();
    counter.reset();
    run.errors = testing::internal::GetCapturedStderr();
    return run;
}

double Rms(const std::vector<double>& v, size_t from) {
    double e = 0.0;
    for (size_t i = from; i < v.size(); ++i) e += v[i] * v[i];
    return std::sqrt(e / static_cast<double>(v.size() - from));
}

class StemvoltaNonFiniteTest : public ::testing::TestWithParam<double> {};

TEST_P(StemvoltaNonFiniteTest, BurstLeavesEveryOutputFiniteAndTheToneReturns) {
    const double rate = GetParam();
    const BurstRun clean = PlayTone(rate, false);
    const BurstRun hit = PlayTone(rate, true);
    ASSERT_EQ(clean.out.size(), hit.out.size());

    size_t bad = 0;
    for (double x : hit.out) bad += std::isfinite(x) ? 0 : 1;
    EXPECT_EQ(0u, bad) << "of " << hit.out.size() << " output samples";
    // The last second, well after the burst and the reset, has the clean
    // run's level.
    const size_t lastSecond = hit.out.size() - static_cast<size_t>(rate);
    const double level = Rms(clean.out, lastSecond);
    ASSERT_GT(level, 0.1);
    EXPECT_NEAR(Rms(hit.out, lastSecond), level, 0.02 * level);
    EXPECT_EQ(0, hit.allocations);
    EXPECT_TRUE(hit.errors.empty()) << hit.errors.substr(0, 300);
}

INSTANTIATE_TEST_SUITE_P(Rates, StemvoltaNonFiniteTest,
                         ::testing::Values(44100.0, 48000.0, 96000.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return std::to_string(static_cast<int>(info.param));
                         });

} // namespace
