// The display probe gives a display slow to answer a few brief tries before
// AppKit's start, which cannot be tried again, and none without a display.
#include "platform/mac/cocoa/XDisplayProbe.h"

#include "tests/support/UnusedDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The scripted display: how many tries fail before one reaches it.
int gFailures = 0;
std::vector<std::string> gTried;
std::vector<int> gPauses;

XDisplayProbe::Answer ScriptedAttempt(const char* name) {
    gTried.push_back(name);
    XDisplayProbe::Answer answer;
    answer.reachable = static_cast<int>(gTried.size()) > gFailures;
    answer.windowManager = answer.reachable;
    return answer;
}

void RecordPause(int milliseconds) {
    gPauses.push_back(milliseconds);
}

TEST(XDisplayProbeTest, TriesASlowDisplayAFewTimesBriefly) {
    const int all = XDisplayProbe::kAttempts;
    const struct {
        const char* what;
        const char* name;
        int failures;
        bool reachable;
        int tries;
    } cases[] = {
        {"answers at once", ":5", 0, true, 1},
        {"answers at the third try", ":5", 2, true, 3},
        {"answers at the last try", ":5", all - 1, true, all},
        {"never answers", ":5", all, false, all},
        {"no display named", "", 0, false, 0},
        {"DISPLAY unset", nullptr, 0, false, 0},
    };
    for (const auto& c : cases) {
        gFailures = c.failures;
        gTried.clear();
        gPauses.clear();
        const XDisplayProbe::Answer answer =
            XDisplayProbe::Probe(c.name, &ScriptedAttempt, &RecordPause);
        EXPECT_EQ(answer.reachable, c.reachable) << c.what;
        EXPECT_EQ(answer.windowManager, c.reachable) << c.what << ": the answering try's";
        ASSERT_EQ(static_cast<int>(gTried.size()), c.tries) << c.what;
        for (const std::string& tried : gTried) EXPECT_EQ(tried, c.name) << c.what;
        // A pause before every try but the first, each brief.
        ASSERT_EQ(static_cast<int>(gPauses.size()), c.tries > 0 ? c.tries - 1 : 0) << c.what;
        int waited = 0;
        for (int pause : gPauses) {
            EXPECT_GT(pause, 0) << c.what;
            waited += pause;
        }
        EXPECT_LE(waited, 250) << c.what;
    }
}

TEST(XDisplayProbeTest, NobodyListeningIsUnreachable) {
    const std::string unused = UnusedDisplay();
    EXPECT_FALSE(XDisplayProbe::Connect(unused.c_str()).reachable);
}

} // namespace
