// Parameter values arriving from the editor: out-of-range normalised values
// (a drag overshooting, automation) are clamped, NaN is refused, and every
// derived level stays finite; the derived values can be read from another
// thread while the editor changes them.
#include "plugin/offhost/StemvoltaOfflineHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

namespace {

struct EntryCase {
    const char* name;
    double normalized;
    double expected; // the parameter's normalised value afterwards
};

void PrintTo(const EntryCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr double kStart = 0.25; // normalised value set before the case's

class StemvoltaParamEntryTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(StemvoltaParamEntryTest, EveryLevelStaysFiniteAndInRange) {
    const EntryCase c = GetParam();
    StemvoltaOfflineHost plug;
    plug.Start(44100.0, 512, 2);
    for (int index = 0; index < Stemvolta::kNumUsedParams; ++index) {
        SCOPED_TRACE("parameter " + std::to_string(index));
        plug.SetParameterFromGUI(index, kStart);
        plug.SetParameterFromGUI(index, c.normalized);
        const IParam* param = plug.GetParam(index);
        EXPECT_GE(param->Value(), param->GetMin());
        EXPECT_LE(param->Value(), param->GetMax());
        EXPECT_NEAR(c.expected, param->GetNormalized(), 1e-9);
    }
    for (int k = 0; k < Stemvolta::kNumStems; ++k) {
        EXPECT_TRUE(std::isfinite(plug.GetStemGain(k))) << k;
        EXPECT_TRUE(std::isfinite(plug.GetStemThreshold(k))) << k;
        for (int p = 0; p < plug.NProcessors(); ++p) {
            EXPECT_TRUE(std::isfinite(plug.GetProcessor(p)->GetStemGain(k)));
            EXPECT_TRUE(std::isfinite(plug.GetProcessor(p)->GetStemThreshold(k)));
        }
    }
    EXPECT_TRUE(std::isfinite(plug.GetSoftHard()));
}

INSTANTIATE_TEST_SUITE_P(
    Values, StemvoltaParamEntryTest,
    ::testing::Values(EntryCase{"TinyNegative", -1e-9, 0.0}, EntryCase{"Negative", -0.5, 0.0},
                      EntryCase{"MinusInfinity", -std::numeric_limits<double>::infinity(), 0.0},
                      EntryCase{"AboveOne", 1.0000001, 1.0}, EntryCase{"Two", 2.0, 1.0},
                      EntryCase{"Infinity", std::numeric_limits<double>::infinity(), 1.0},
                      EntryCase{"NaNIsRefused", std::numeric_limits<double>::quiet_NaN(), kStart},
                      EntryCase{"Inside", 0.75, 0.75}),
    [](const ::testing::TestParamInfo<EntryCase>& info) { return info.param.name; });

// The editor's thread changes the levels while the host's thread reads the
// derived values (ThreadSanitizer checks that both sides take the lock).
TEST(StemvoltaParamEntryThreads, DerivedValuesReadWhileTheEditorWrites) {
    StemvoltaOfflineHost plug;
    plug.Start(44100.0, 512, 2);
    std::atomic<bool> done{false};
    std::thread editor([&] {
        for (int i = 0; i < 2000; ++i)
            plug.SetParameterFromGUI(i % Stemvolta::kNumUsedParams, (i % 101) / 100.0);
        done = true;
    });
    double sum = 0.0;
    while (!done) {
        for (int k = 0; k < Stemvolta::kNumStems; ++k)
            sum += plug.GetStemGain(k) + plug.GetStemThreshold(k);
        sum += plug.GetSoftHard();
    }
    editor.join();
    EXPECT_TRUE(std::isfinite(sum));
}

} // namespace
