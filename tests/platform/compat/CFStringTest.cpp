/*
 * Checks string creation from UTF-8, ASCII and UTF-16, conversion back into caller buffers,
 * comparison, formatting and constant strings. A parameterised suite runs each UTF-8 byte sequence
 * through creation and either expects the stated UTF-16 length with a byte-exact round trip, or
 * expects refusal when the length is -1.
 */
#include <CoreFoundation/CoreFoundation.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// One UTF-8 input, with the name that becomes the test's name.
struct Utf8Case {
    const char* name;
    std::string bytes;
    CFIndex length; // UTF-16 units, -1 when the bytes must be refused
};

class CFStringUtf8 : public testing::TestWithParam<Utf8Case> {};

// Creation is given the byte count explicitly, so an empty string still goes through the decoder
// rather than being taken as null.
TEST_P(CFStringUtf8, DecodesOrRefuses) {
    const Utf8Case& c = GetParam();
    CFStringRef s =
        CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(c.bytes.data()),
                                static_cast<CFIndex>(c.bytes.size()), kCFStringEncodingUTF8, false);
    if (c.length < 0) {
        EXPECT_EQ(s, nullptr);
        return;
    }
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(CFStringGetLength(s), c.length);
    // The text comes back byte for byte.
    char out[32];
    // All accepted inputs are at most 8 bytes, so 32 bytes always holds the round trip plus its
    // NUL.
    ASSERT_TRUE(CFStringGetCString(s, out, sizeof out, kCFStringEncodingUTF8));
    EXPECT_EQ(std::string(out), c.bytes);
    CFRelease(s);
}

// Two- and three-byte sequences each decode to one UTF-16 unit, so the two-byte case has 3 units;
// a four-byte sequence needs a surrogate pair of 2. Overlong forms, encoded surrogates, values
// above the Unicode maximum, truncated sequences and stray or wrong continuation bytes must all be
// refused.
INSTANTIATE_TEST_SUITE_P(Cases, CFStringUtf8,
                         testing::Values(Utf8Case{"empty", "", 0}, Utf8Case{"ascii", "Tahoma", 6},
                                         Utf8Case{"twoByte", "\xC3\xA9t\xC3\xA9", 3},
                                         Utf8Case{"threeByte", "\xE2\x82\xAC", 1},
                                         Utf8Case{"fourByteIsSurrogatePair", "\xF0\x9F\x8E\xB5", 2},
                                         Utf8Case{"overlong", "\xC0\xAF", -1},
                                         Utf8Case{"overlongThree", "\xE0\x80\xAF", -1},
                                         Utf8Case{"surrogate", "\xED\xA0\x80", -1},
                                         Utf8Case{"aboveMax", "\xF4\x90\x80\x80", -1},
                                         Utf8Case{"truncated", "ab\xE2\x82", -1},
                                         Utf8Case{"loneContinuation", "\x80", -1},
                                         Utf8Case{"badContinuation", "\xC3\x28", -1}),
                         [](const testing::TestParamInfo<Utf8Case>& info) {
                             // Each test takes its case's name, so gtest names it
                             // Cases/CFStringUtf8.DecodesOrRefuses/<name>.
                             return std::string(info.param.name);
                         });

TEST(CFString, AsciiRefusesHighBytesAndGetCStringChecksRoom) {
    // ASCII creation refuses a byte above 0x7F; a null C string and an unknown encoding value are
    // refused too.
    EXPECT_EQ(CFStringCreateWithCString(nullptr, "caf\xC3\xA9", kCFStringEncodingASCII), nullptr);
    EXPECT_EQ(CFStringCreateWithCString(nullptr, nullptr, kCFStringEncodingUTF8), nullptr);
    EXPECT_EQ(CFStringCreateWithCString(nullptr, "x", 0x1234), nullptr);

    CFStringRef s = CFStringCreateWithCString(nullptr, "caf\xC3\xA9", kCFStringEncodingUTF8);
    char buffer[8] = "junk";
    // "café" is 5 bytes in UTF-8: 6 with the NUL.
    EXPECT_FALSE(CFStringGetCString(s, buffer, 5, kCFStringEncodingUTF8));
    // On failure the buffer is left as an empty C string, not as "junk" or as a partial copy.
    EXPECT_STREQ(buffer, "");
    EXPECT_TRUE(CFStringGetCString(s, buffer, 6, kCFStringEncodingUTF8));
    EXPECT_STREQ(buffer, "caf\xC3\xA9");
    // The accented character has no ASCII form, so both the ASCII copy and the ASCII pointer fail
    // while UTF-8 succeeds.
    EXPECT_FALSE(CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingASCII));
    EXPECT_EQ(CFStringGetCStringPtr(s, kCFStringEncodingASCII), nullptr);
    EXPECT_STREQ(CFStringGetCStringPtr(s, kCFStringEncodingUTF8), "caf\xC3\xA9");
    EXPECT_EQ(CFStringGetCharacterAtIndex(s, 3), 0xE9);
    // The string is 4 UTF-16 units long, so index 4 is past the end and reads as 0.
    EXPECT_EQ(CFStringGetCharacterAtIndex(s, 4), 0);
    CFRelease(s);
}

TEST(CFString, CharactersCopiesAndCompare) {
    const UniChar units[] = {'A', 0xD83C, 0xDFB5, 'b'};
    // Four UTF-16 units: the middle two form one surrogate pair, which comes out as a single
    // four-byte UTF-8 sequence.
    CFStringRef s = CFStringCreateWithCharacters(nullptr, units, 4);
    EXPECT_STREQ(CFStringGetCStringPtr(s, kCFStringEncodingUTF8), "A\xF0\x9F\x8E\xB5"
                                                                  "b");
    UniChar back[2] = {0, 0};
    // The range is counted in UTF-16 units, so it returns the two surrogate halves separately.
    CFStringGetCharacters(s, CFRangeMake(1, 2), back);
    EXPECT_EQ(back[0], 0xD83C);
    EXPECT_EQ(back[1], 0xDFB5);

    // Copying a string makes a new object, yet it stays equal to the original and hashes the same.
    CFStringRef copy = CFStringCreateCopy(nullptr, s);
    EXPECT_NE(copy, s);
    EXPECT_TRUE(CFEqual(copy, s));
    EXPECT_EQ(CFHash(copy), CFHash(s));
    CFRelease(copy);
    CFRelease(s);

    EXPECT_EQ(CFStringCompare(CFSTR("abc"), CFSTR("abd"), 0), kCFCompareLessThan);
    EXPECT_EQ(CFStringCompare(CFSTR("abc"), CFSTR("ab"), 0), kCFCompareGreaterThan);
    // Comparison goes by character value, so uppercase sorts before lowercase unless
    // kCFCompareCaseInsensitive is passed.
    EXPECT_EQ(CFStringCompare(CFSTR("Warm"), CFSTR("warm"), 0), kCFCompareLessThan);
    EXPECT_EQ(CFStringCompare(CFSTR("Warm"), CFSTR("warm"), kCFCompareCaseInsensitive),
              kCFCompareEqualTo);
}

TEST(CFString, ConstantsAreSharedAndImmortal) {
    CFStringRef a = CFSTR("data");
    // The same literal gives the same object, and the extra releases leave it usable.
    EXPECT_EQ(a, CFSTR("data"));
    CFRelease(a);
    CFRelease(a);
    EXPECT_EQ(CFStringGetLength(a), 4);
    EXPECT_STREQ(CFStringGetCStringPtr(a, kCFStringEncodingASCII), "data");
}

TEST(CFString, FormatFillsConversionsAndObjects) {
    CFStringRef name = CFStringCreateWithCString(nullptr, "Warm", kCFStringEncodingUTF8);
    CFStringRef s = CFStringCreateWithFormat(
        nullptr, nullptr, CFSTR("AUPreset:\npreset number = %d\npreset name = %@"), 3, name);
    EXPECT_STREQ(CFStringGetCStringPtr(s, kCFStringEncodingUTF8),
                 "AUPreset:\npreset number = 3\npreset name = Warm");
    CFRelease(s);

    int32_t n = -12;
    CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &n);
    // The printf conversions keep their width, precision and length modifiers, and %% gives one
    // percent sign. A number passed to %@ prints its value, and a null object prints "(null)".
    s = CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%s|%5.2f|%ld|%x|%%|%@|%@"), "c", 1.5,
                                 1234567890123L, 255u, number, nullptr);
    EXPECT_STREQ(CFStringGetCStringPtr(s, kCFStringEncodingUTF8),
                 "c| 1.50|1234567890123|ff|%|-12|(null)");
    CFRelease(s);
    CFRelease(number);
    CFRelease(name);
    // A null format gives no string.
    EXPECT_EQ(CFStringCreateWithFormat(nullptr, nullptr, nullptr), nullptr);
}

} // namespace
