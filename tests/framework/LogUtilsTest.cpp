#include "framework/LogUtils.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// Runs each case under its own POSIX time zone and restores the process's.
class TimeZoneTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        mHadTz = tz != nullptr;
        if (tz) mOldTz = tz;
    }
    void TearDown() override {
        if (mHadTz)
            setenv("TZ", mOldTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    static void UseZone(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }
    static std::time_t Utc(int year, int month, int day, int hour, int minute) {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        return timegm(&t);
    }

private:
    bool mHadTz = false;
    std::string mOldTz;
};

// True when text matches pattern, where '9' stands for any digit.
bool Matches(const char* text, const char* pattern) {
    for (; *pattern; ++pattern, ++text) {
        if (*pattern == '9' ? !std::isdigit(static_cast<unsigned char>(*text)) : *text != *pattern)
            return false;
    }
    return *text == '\0';
}

struct StampCase {
    const char* zone;                   // POSIX TZ: "CET-1" is one hour ahead of UTC
    int year, month, day, hour, minute; // UTC
    const char* expected;
};

TEST_F(TimeZoneTest, FormatsLocalTimeWithOffset) {
    const StampCase cases[] = {
        {"CET-1", 2001, 5, 3, 7, 40, "20010503 08:40 +0100"},
        // Local midnight while UTC is still on the previous day.
        {"CET-1", 2001, 5, 2, 23, 10, "20010503 00:10 +0100"},
        // New Year: local time ahead of UTC, and behind it.
        {"CET-1", 2001, 12, 31, 23, 30, "20020101 00:30 +0100"},
        {"XYZ1", 2002, 1, 1, 0, 30, "20011231 23:30 -0100"},
        // The same in a leap year, whose last day is day 365.
        {"XYZ1", 2005, 1, 1, 0, 30, "20041231 23:30 -0100"},
        {"EST5", 2001, 5, 4, 1, 0, "20010503 20:00 -0500"},
        {"IST-5:30", 2001, 5, 3, 20, 0, "20010504 01:30 +0530"},
        {"NST3:30", 2001, 5, 3, 1, 0, "20010502 21:30 -0330"},
        {"UTC0", 2001, 1, 1, 0, 0, "20010101 00:00 +0000"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 2001, 7, 1, 12, 0, "20010701 14:00 +0200"},
    };
    for (const StampCase& c : cases) {
        UseZone(c.zone);
        char text[32];
        FormatTimeStamp(Utc(c.year, c.month, c.day, c.hour, c.minute), text, sizeof text);
        EXPECT_STREQ(text, c.expected) << c.zone;
    }
}

TEST_F(TimeZoneTest, CutsToTheBufferAndCurrentTimeHasTheFormat) {
    UseZone("CET-1");
    char small[10];
    FormatTimeStamp(Utc(2001, 5, 3, 7, 40), small, sizeof small);
    EXPECT_STREQ(small, "20010503 ");

    const char* const format = "99999999 99:99 +0100";
    EXPECT_TRUE(Matches(CurrentTime(), format)) << CurrentTime();
    // A text stays until kTimeTexts more calls: another thread's call and
    // our next ones write elsewhere, and the buffers are reused in turn.
    const char* mine = CurrentTime();
    const char* theirs = nullptr;
    std::thread([&] { theirs = CurrentTime(); }).join();
    EXPECT_NE(mine, theirs);
    EXPECT_TRUE(Matches(theirs, format));
    for (int i = 2; i < kTimeTexts; ++i) EXPECT_NE(mine, CurrentTime()) << i;
    EXPECT_EQ(mine, CurrentTime());
    EXPECT_TRUE(Matches(mine, format));
}

TEST(LogUtils, ToLowerCopiesBounded) {
    struct Case {
        const char* in;
        size_t outSize;
        const char* expected;
    } cases[] = {
        {"Logic Pro X", 32, "logic pro x"},
        {"ABC", 4, "abc"},    // exactly fits
        {"ABCDEF", 4, "abc"}, // cut, still terminated
        {"", 4, ""},
        {nullptr, 4, ""},
        {"\xC3\x89T\xC3\x89", 16, "\xC3\x89t\xC3\x89"}, // bytes above 0x7F pass unchanged
    };
    for (const Case& c : cases) {
        // Exactly outSize bytes, so that ASan sees any write past them.
        std::string out(c.outSize, '#');
        ToLower(&out[0], c.in, c.outSize);
        EXPECT_STREQ(out.c_str(), c.expected);
    }
    char untouched = '#';
    ToLower(&untouched, "A", 0);
    EXPECT_EQ(untouched, '#');
}

TEST(LogUtils, TracingIsSwitchedOff) {
    EXPECT_FALSE(Trace("Fn", 12, "%d:%s", 1, "x"));
    EXPECT_STREQ(AUSelectorName(1), "");
    EXPECT_STREQ(AUPropertyName(8), "");
    EXPECT_STREQ(AUScopeName(0), "");
}

} // namespace
