// The info-dictionary reader: the values it keeps, the entries it skips, and
// input it must survive without a null key or a null release.
#include "platform/compat/PropertyList.h"
#include "platform/compat/CFRuntime.h"
#include "tests/support/TempFolder.h"

#include <CoreFoundation/CoreFoundation.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

// Reads a property list whose dictionary body is body (bytes as given).
class PropertyListTest : public ::testing::Test {
protected:
    void TearDown() override { std::remove(mPath.c_str()); }

    CFMutableDictionaryRef Read(const std::string& body) {
        std::ofstream(mPath, std::ios::binary)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
            << body << "</dict>\n</plist>\n";
        return compat::ReadPropertyList(mPath);
    }
    static CFTypeRef Value(CFDictionaryRef dict, const char* key) {
        CFStringRef name = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
        CFTypeRef value = CFDictionaryGetValue(dict, name);
        CFRelease(name);
        return value;
    }
    static long long Integer(CFDictionaryRef dict, const char* key) {
        CFTypeRef value = Value(dict, key);
        long long number = -12345;
        if (value && CFGetTypeID(value) == CFNumberGetTypeID())
            CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberLongLongType, &number);
        return number;
    }
    static std::string Text(CFDictionaryRef dict, const char* key) {
        CFTypeRef value = Value(dict, key);
        if (!value || CFGetTypeID(value) != CFStringGetTypeID()) return "<none>";
        return compat::Utf8Of(static_cast<CFStringRef>(value));
    }

    testsupport::TempFolder mFolder{"plist-test"};
    std::string mPath = mFolder.Path("test.plist");
};

TEST_F(PropertyListTest, ValuesOfEveryKindAndNumbersParsedWhole) {
    CFMutableDictionaryRef dict =
        Read("<key>name</key><string>Maker &amp; Co</string>\n"
             "<key>empty</key><string/>\n"
             "<key>nested</key><dict><key>x</key><string>y</string></dict>\n"
             "<key>decimal</key><integer>010</integer>\n"
             "<key>hex</key><integer>0x7f</integer>\n"
             "<key>negative</key><integer>-42</integer>\n"
             "<key>flag</key><true/>\n"
             "<key>words</key><integer>12 apples</integer>\n"
             "<key>none</key><integer></integer>\n"
             "<key>huge</key><integer>99999999999999999999</integer>\n"
             "<key>real</key><real>1.5e3</real>\n"
             "<key>last</key><string>kept</string>\n");
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ("Maker & Co", Text(dict, "name"));
    EXPECT_EQ("", Text(dict, "empty"));
    EXPECT_EQ(nullptr, Value(dict, "nested"));
    EXPECT_EQ(10, Integer(dict, "decimal")); // never octal
    EXPECT_EQ(127, Integer(dict, "hex"));
    EXPECT_EQ(-42, Integer(dict, "negative"));
    EXPECT_EQ(1, Integer(dict, "flag"));
    for (const char* skipped : {"words", "none", "huge"})
        EXPECT_EQ(nullptr, Value(dict, skipped)) << skipped;
    EXPECT_EQ(1500, Integer(dict, "real"));
    EXPECT_EQ("kept", Text(dict, "last"));
    EXPECT_EQ(8, CFDictionaryGetCount(dict));
    CFRelease(dict);
}

// A key or string that is no UTF-8 text is skipped whole: no entry under a
// null key, no null release, and the entries around it kept.
TEST_F(PropertyListTest, TextThatIsNoUtf8IsSkipped) {
    const long nullReleases = compat::NullReleaseCount();
    CFMutableDictionaryRef dict = Read("<key>before</key><string>a</string>\n"
                                       "<key>bad\xff</key><string>b</string>\n"
                                       "<key>value</key><string>\xc3(</string>\n"
                                       "<key>after</key><string>c</string>\n");
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(2, CFDictionaryGetCount(dict));
    EXPECT_EQ(nullptr, CFDictionaryGetValue(dict, nullptr));
    EXPECT_EQ("a", Text(dict, "before"));
    EXPECT_EQ("c", Text(dict, "after"));
    CFRelease(dict);
    EXPECT_EQ(nullReleases, compat::NullReleaseCount());
}

// Seconds of CPU time this thread has used: unlike the wall clock, not
// stretched by other processes on a busy machine.
double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// An element left open ends the reading at once, not after a search to the
// end of the file for every later element.
TEST_F(PropertyListTest, AnElementLeftOpenEndsTheReading) {
    std::string body = "<key>first</key><string>kept</string>\n";
    for (int i = 0; i < 40000; ++i) body += "<key>k</key><real>";
    const double start = ThreadCpuSeconds();
    CFMutableDictionaryRef dict = Read(body);
    const double seconds = ThreadCpuSeconds() - start;
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(1, CFDictionaryGetCount(dict));
    EXPECT_EQ("kept", Text(dict, "first"));
    EXPECT_LT(seconds, 1.0);
    CFRelease(dict);
}

// An info dictionary of many keys reads in work linear in its length (a
// few index probes a key), and a key given twice keeps its last value.
TEST_F(PropertyListTest, ManyKeysReadInAFewProbesEachAndTheLastRepeatWins) {
    constexpr int kKeys = 20000;
    std::string body;
    for (int i = 0; i < kKeys; ++i)
        body +=
            "<key>k" + std::to_string(i) + "</key><integer>" + std::to_string(i) + "</integer>\n";
    body += "<key>k7</key><string>again</string>\n";
    CFMutableDictionaryRef dict = Read(body);
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(kKeys, CFDictionaryGetCount(dict));
    EXPECT_EQ(kKeys - 1, Integer(dict, ("k" + std::to_string(kKeys - 1)).c_str()));
    EXPECT_EQ("again", Text(dict, "k7"));
    EXPECT_LT(compat::DictionaryProbeCount(dict), 6L * kKeys);
    CFRelease(dict);
}

TEST_F(PropertyListTest, MissingFileOrNoDictionaryGivesAnEmptyOne) {
    for (const char* text : {"", "<plist><array><string>x</string></array></plist>"}) {
        std::ofstream(mPath, std::ios::binary) << text;
        CFMutableDictionaryRef dict = compat::ReadPropertyList(mPath);
        ASSERT_NE(dict, nullptr);
        EXPECT_EQ(0, CFDictionaryGetCount(dict));
        CFRelease(dict);
    }
    CFMutableDictionaryRef dict = compat::ReadPropertyList(mPath + ".missing");
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(0, CFDictionaryGetCount(dict));
    CFRelease(dict);
}

} // namespace
