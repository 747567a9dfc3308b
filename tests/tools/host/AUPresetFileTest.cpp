// Preset files: what is written reads back as the same dictionary, and
// files that are no flat property list of plain values are refused.
#include "tools/host/AUPresetFile.h"

#include "platform/compat/CFRuntime.h"
#include "tools/host/CFText.h"

#include "tests/support/TempFolder.h"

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

// A file in the program's own temporary folder, removed at its end.
std::string TempPath(const char* name) {
    static const testsupport::TempFolder folder("auhost-test");
    return folder.Path(name);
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
    CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(back, key)), kCFNumberSInt64Type,
                     &typeBack);
    CFRelease(key);
    key = Str("gain");
    CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(back, key)), kCFNumberDoubleType,
                     &realBack);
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

// A preset file's text with body as its dictionary's content (body may hold
// NUL bytes).
std::string Preset(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + body +
           "</dict>\n</plist>\n";
}

// Files that are no flat property list of plain values are refused, and the
// refusal names the file and what is wrong in it: a key or string that is no
// text (not UTF-8, or holding a NUL no C string carries), a tag without a
// name, a number or Base64 text cut short by a NUL.
TEST(AUPresetFileTest, MalformedFilesAreRefusedSayingWhy) {
    using namespace std::string_literals;
    const struct {
        std::string text, message;
    } cases[] = {
        {"name=-\n", "holds no dictionary"},
        {"<plist version=\"1.0\"><array></array></plist>", "holds no dictionary"},
        {"<plist><dict><key>a</key><dict></dict></dict></plist>",
         "\"a\": <dict> values are not preset values"},
        {"<plist><dict><key>data</key><data>AB$=</data></dict></plist>",
         "\"data\": a <data> value is no Base64"},
        {"<plist><dict><key>type</key><integer>12x</integer></dict></plist>",
         "\"type\": \"12x\" is no integer"},
        {"<plist><dict><string>x</string></dict></plist>", "a dictionary entry has no <key>"},
        {"<plist><dict><key>name</key><string>x</string>", "does not end its dictionary"},
        {Preset("< abcdefghijklmnopqrstuvwxyz/>\n"), "is no XML property list"},
        {Preset("<key>a</key></ >\n"), "is no XML property list"},
        {Preset("<key>a\xff</key><string>x</string>\n"),
         "a <key> (\"a\\xff\") is not valid UTF-8 text"},
        {Preset("<key>\xc0\x80</key><string>x</string>\n"),
         "a <key> (\"\\xc0\\x80\") is not valid UTF-8"},
        {Preset("<key>a&#0;</key><string>x</string>\n"),
         "a <key> (\"a\\x00\") holds a NUL character"},
        {Preset("<key>a\0b</key><string>x</string>\n"s),
         "a <key> (\"a\\x00b\") holds a NUL character"},
        {Preset("<key>name</key><string>caf\xe9</string>\n"),
         "\"name\": the <string> is not valid UTF-8 text"},
        {Preset("<key>name</key><string>x&#x0;y</string>\n"), "\"name\": the <string> holds a NUL"},
        {Preset("<key>name</key><string>&#xD800;</string>\n"),
         "holds a character reference to no character"},
        {Preset("<key>name</key><string>&#00000000001114112;</string>\n"),
         "holds a character reference to no character"},
        {Preset("<key>type</key><integer>12\0 34</integer>\n"s), "\"12\\x00 34\" is no integer"},
        {Preset("<key>gain</key><real>1.5\0</real>\n"s), "is no finite number"},
        {Preset("<key>data</key><data>AAAA\0AAAA</data>\n"s),
         "\"data\": a <data> value is no Base64"},
        {Preset("<key>a</key><string>x</string>\n<!-- no end\n"), "is no XML property list"},
    };
    const std::string path = TempPath("refused.aupreset");
    for (const auto& c : cases) {
        std::ofstream(path, std::ios::binary) << c.text;
        std::string error;
        CFDictionaryRef dict = AUPresetFile::Read(path, &error);
        EXPECT_EQ(nullptr, dict) << c.message;
        if (dict) CFRelease(dict);
        EXPECT_EQ(0u, error.find(path + ": ")) << error;
        EXPECT_NE(std::string::npos, error.find(c.message)) << error;
    }
    std::remove(path.c_str());
    std::string error;
    EXPECT_EQ(nullptr, AUPresetFile::Read(path, &error));
    EXPECT_NE(std::string::npos, error.find("cannot be read"));
}

// What XML allows in character data reads as the text it stands for:
// blanks alone, references, CDATA sections, comments holding ">".
TEST(AUPresetFileTest, CharacterDataReadsAsItsText) {
    const struct {
        const char* element;
        const char* text;
    } cases[] = {
        {"<string>  </string>", "  "},
        {"<string>\n\tpadded \n</string>", "\n\tpadded \n"},
        {"<string>caf&#233; &#x263a; &#X41;&#65</string>", "caf\xc3\xa9 \xe2\x98\xba &#X41;&#65"},
        {"<string><![CDATA[<b> & </b>]]> &amp; more</string>", "<b> & </b> & more"},
        {"<string>a<!-- say <b> -->b</string>", "ab"},
        {"<string>&#x1F3B5;&unknown;&#0000000065;</string>", "\xf0\x9f\x8e\xb5&unknown;A"},
    };
    for (const auto& c : cases) {
        const std::string path = TempPath("text.aupreset");
        std::ofstream(path) << Preset(std::string("<key>name</key>") + c.element + "\n");
        std::string error;
        CFDictionaryRef dict = AUPresetFile::Read(path, &error);
        ASSERT_NE(nullptr, dict) << c.element << ": " << error;
        CFStringRef key = Str("name");
        EXPECT_EQ(c.text, cftext::Utf8(CFDictionaryGetValue(dict, key))) << c.element;
        CFRelease(key);
        CFRelease(dict);
        std::remove(path.c_str());
    }
}

// Texts the writer puts out as they are read back the same: an empty key,
// blanks alone, markup characters, line ends.
TEST(AUPresetFileTest, EdgeTextsSurviveTheRoundTrip) {
    CFMutableDictionaryRef state = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    const char* const entries[][2] = {
        {"", "empty key"}, {" ", "\t"}, {"<&>", "]]> <!-- -->"}, {"lines", "\r\n\r"}};
    for (const auto& entry : entries) {
        CFStringRef key = Str(entry[0]), value = Str(entry[1]);
        CFDictionarySetValue(state, key, value);
        CFRelease(key);
        CFRelease(value);
    }
    const std::string path = TempPath("edges.aupreset");
    std::string error;
    ASSERT_TRUE(AUPresetFile::Write(state, path, &error)) << error;
    CFDictionaryRef back = AUPresetFile::Read(path, &error);
    ASSERT_NE(nullptr, back) << error;
    EXPECT_TRUE(CFEqual(state, back));
    CFRelease(back);
    CFRelease(state);
    std::remove(path.c_str());
}

// A preset of many parameters reads in work linear in its length (a few
// index probes a key); a key given twice keeps its last value.
TEST(AUPresetFileTest, ManyKeysReadInAFewProbesEachAndTheLastRepeatWins) {
    constexpr int kKeys = 20000;
    std::string body;
    for (int i = 0; i < kKeys; ++i)
        body += "<key>p" + std::to_string(i) + "</key><real>" + std::to_string(i) + ".5</real>\n";
    body += "<key>p7</key><string>again</string>\n";
    const std::string path = TempPath("many.aupreset");
    std::ofstream(path) << Preset(body);
    std::string error;
    CFDictionaryRef dict = AUPresetFile::Read(path, &error);
    std::remove(path.c_str());
    ASSERT_NE(nullptr, dict) << error;
    EXPECT_EQ(kKeys, CFDictionaryGetCount(dict));
    CFStringRef key = Str("p7");
    EXPECT_EQ("again", cftext::Utf8(CFDictionaryGetValue(dict, key)));
    CFRelease(key);
    key = Str("p19999");
    double last = 0.0;
    CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(dict, key)), kCFNumberDoubleType,
                     &last);
    EXPECT_EQ(19999.5, last);
    CFRelease(key);
    EXPECT_LT(compat::DictionaryProbeCount(dict), 6L * kKeys);
    CFRelease(dict);
}

} // namespace
