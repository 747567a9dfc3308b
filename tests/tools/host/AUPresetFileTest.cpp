// Preset files: what is written reads back as the same dictionary, and
// files that are no flat property list of plain values are refused.
#include "tools/host/AUPresetFile.h"

#include "tools/host/CFText.h"

#include <CoreFoundation/CFData.h>
#include <CoreFoundation/CFNumber.h>
#include <CoreFoundation/CFString.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string TempPath(const char* name) {
    return "/tmp/auhost-test-" + std::to_string(getpid()) + "-" + name;
}

CFStringRef Str(const char* text) {
    return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
}

TEST(AUPresetFileTest, WrittenStateReadsBackTheSame) {
    CFMutableDictionaryRef state = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    const long long type = 0x61756678;
    const double real = -6.25;
    const UInt8 bytes[] = {0, 1, 2, 250, 255, 7, 8};
    CFTypeRef values[] = {CFNumberCreate(nullptr, kCFNumberSInt64Type, &type),
                          CFNumberCreate(nullptr, kCFNumberDoubleType, &real),
                          Str("a <name> & more"), CFDataCreate(nullptr, bytes, sizeof bytes)};
    const char* keys[] = {"type", "gain", "name", "data"};
    for (int i = 0; i < 4; ++i) {
        CFStringRef key = Str(keys[i]);
        CFDictionarySetValue(state, key, values[i]);
        CFRelease(key);
        CFRelease(values[i]);
    }
    const std::string path = TempPath("roundtrip.aupreset");
    std::string error;
    ASSERT_TRUE(AUPresetFile::Write(state, path, &error)) << error;
    CFDictionaryRef back = AUPresetFile::Read(path, &error);
    ASSERT_NE(nullptr, back) << error;
    EXPECT_EQ(4, CFDictionaryGetCount(back));
    long long typeBack = 0;
    double realBack = 0;
    CFStringRef key = Str("type");
    CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(back, key)),
                     kCFNumberSInt64Type, &typeBack);
    CFRelease(key);
    key = Str("gain");
    CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(back, key)),
                     kCFNumberDoubleType, &realBack);
    CFRelease(key);
    key = Str("name");
    EXPECT_EQ("a <name> & more", cftext::Utf8(CFDictionaryGetValue(back, key)));
    CFRelease(key);
    key = Str("data");
    auto data = static_cast<CFDataRef>(CFDictionaryGetValue(back, key));
    CFRelease(key);
    EXPECT_EQ(type, typeBack);
    EXPECT_EQ(real, realBack);
    ASSERT_EQ(static_cast<CFIndex>(sizeof bytes), CFDataGetLength(data));
    EXPECT_EQ(0, std::memcmp(bytes, CFDataGetBytePtr(data), sizeof bytes));
    CFRelease(back);
    CFRelease(state);
    std::remove(path.c_str());
}

TEST(AUPresetFileTest, MalformedFilesAreRefused) {
    const struct {
        const char* what;
        const char* text;
    } cases[] = {
        {"no XML", "name=-\n"},
        {"no dictionary", "<plist version=\"1.0\"><array></array></plist>"},
        {"nested dictionary", "<plist><dict><key>a</key><dict></dict></dict></plist>"},
        {"bad Base64", "<plist><dict><key>data</key><data>AB$=</data></dict></plist>"},
        {"bad integer", "<plist><dict><key>type</key><integer>12x</integer></dict></plist>"},
        {"value without key", "<plist><dict><string>x</string></dict></plist>"},
        {"unclosed", "<plist><dict><key>name</key><string>x</string>"},
    };
    const std::string path = TempPath("bad.aupreset");
    for (const auto& c : cases) {
        std::ofstream(path) << c.text;
        std::string error;
        CFDictionaryRef dict = AUPresetFile::Read(path, &error);
        EXPECT_EQ(nullptr, dict) << c.what;
        if (dict) CFRelease(dict);
        EXPECT_FALSE(error.empty()) << c.what;
    }
    std::remove(path.c_str());
    std::string error;
    EXPECT_EQ(nullptr, AUPresetFile::Read(path, &error));
    EXPECT_NE(std::string::npos, error.find("cannot be read"));
}

} // namespace
