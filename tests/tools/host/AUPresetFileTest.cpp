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

// Writes text (which may hold NUL bytes) as a preset file's dictionary body.
std::string WritePreset(const char* name, const std::string& body) {
    const std::string path = TempPath(name);
    std::ofstream(path, std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        << body << "</dict>\n</plist>\n";
    return path;
}

// Each refusal names what is wrong in the file: a key or string that is no
// text (not UTF-8, or holding a NUL no C string carries), a tag without a
// name, a number or Base64 text cut short by a NUL.
TEST(AUPresetFileTest, RefusalsSayWhatIsWrong) {
    using namespace std::string_literals;
    const struct {
        std::string body, message;
    } cases[] = {
        {"< abcdefghijklmnopqrstuvwxyz/>\n", "is no XML property list"},
        {"<key>a</key></ >\n", "is no XML property list"},
        {"<key>a\xff</key><string>x</string>\n", "a <key> (\"a\\xff\") is not valid UTF-8 text"},
        {"<key>\xc0\x80</key><string>x</string>\n", "a <key> (\"\\xc0\\x80\") is not valid UTF-8"},
        {"<key>a&#0;</key><string>x</string>\n", "a <key> (\"a\\x00\") holds a NUL character"},
        {"<key>a\0b</key><string>x</string>\n"s, "a <key> (\"a\\x00b\") holds a NUL character"},
        {"<key>name</key><string>caf\xe9</string>\n",
         "\"name\": the <string> is not valid UTF-8 text"},
        {"<key>name</key><string>x&#x0;y</string>\n", "\"name\": the <string> holds a NUL"},
        {"<key>name</key><string>&#xD800;</string>\n",
         "holds a character reference to no character"},
        {"<key>name</key><string>&#00000000001114112;</string>\n",
         "holds a character reference to no character"},
        {"<key>type</key><integer>12\0 34</integer>\n"s, "\"12\\x00 34\" is no integer"},
        {"<key>gain</key><real>1.5\0</real>\n"s, "is no finite number"},
        {"<key>data</key><data>AAAA\0AAAA</data>\n"s, "\"data\": a <data> value is no Base64"},
        {"<key>a</key><string>x</string>\n<!-- no end\n", "is no XML property list"},
    };
    for (const auto& c : cases) {
        const std::string path = WritePreset("refused.aupreset", c.body);
        std::string error;
        CFDictionaryRef dict = AUPresetFile::Read(path, &error);
        EXPECT_EQ(nullptr, dict) << c.message;
        if (dict) CFRelease(dict);
        EXPECT_EQ(0u, error.find(path + ": ")) << error;
        EXPECT_NE(std::string::npos, error.find(c.message)) << error;
        std::remove(path.c_str());
    }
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
        const std::string path =
            WritePreset("text.aupreset", std::string("<key>name</key>") + c.element + "\n");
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

} // namespace
