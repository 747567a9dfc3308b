/*
 * Checks the encoder and decoder against the standard vectors and a round trip of all 256 byte
 * values. Also checks refusals: a too-small output, a negative size, null pointers and malformed
 * text each return -1.
 */
#include "framework/Base64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
    const struct {
        const char* bytes;
        const char* text;
    } cases[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) {
        const int size = static_cast<int>(std::strlen(c.bytes));
        char text[16];
        EXPECT_EQ(Base64Encode(reinterpret_cast<const uint8_t*>(c.bytes), size, text, sizeof text),
                  static_cast<int>(std::strlen(c.text)));
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(Base64EncodedLength(size), static_cast<int>(std::strlen(c.text)));
        // Eight bytes exceeds the longest case of six, yet size is passed as the limit, so each
        // decode must fit exactly.
        uint8_t bytes[8] = {};
        EXPECT_EQ(Base64Decode(c.text, bytes, size), size);
        EXPECT_EQ(std::memcmp(bytes, c.bytes, static_cast<size_t>(size)), 0);
    }
}

TEST(Base64, EveryByteValueRoundTrips) {
    uint8_t bytes[256];
    // All 256 values, in descending order; the test requires that their encoding uses both '+' and
    // '/'.
    for (int i = 0; i < 256; ++i) bytes[i] = static_cast<uint8_t>(255 - i);
    char text[Base64EncodedLength(256) + 1];
    ASSERT_EQ(Base64Encode(bytes, 256, text, sizeof text), Base64EncodedLength(256));
    EXPECT_NE(std::strchr(text, '+'), nullptr);
    EXPECT_NE(std::strchr(text, '/'), nullptr);
    uint8_t back[256];
    ASSERT_EQ(Base64Decode(text, back, sizeof back), 256);
    EXPECT_EQ(std::memcmp(bytes, back, sizeof bytes), 0);
}

TEST(Base64, RefusesWhatDoesNotFitOrIsNotBase64) {
    const uint8_t bytes[] = {'f', 'o', 'o'};
    char text[5] = "####";
    // Three bytes need four characters plus a NUL, one more than the room given. The next check
    // requires that the buffer is left untouched.
    EXPECT_EQ(Base64Encode(bytes, 3, text, 4), -1); // no room for the NUL
    EXPECT_STREQ(text, "####");
    EXPECT_EQ(Base64Encode(bytes, -1, text, 5), -1);
    EXPECT_EQ(Base64Encode(nullptr, 3, text, 5), -1);

    // Malformed in turn: a short group, a short group, too much padding, data after padding,
    // padding first, a foreign character, a group after padding, and a space.
    const char* const invalid[] = {"Zg=",  "Zm9",      "Z===",     "Zg=a",
                                   "=Zm9", "Zm9v!A==", "Zg==Zg==", "Zm 9v"};
    for (const char* c : invalid) {
        uint8_t out[16];
        EXPECT_EQ(Base64Decode(c, out, sizeof out), -1) << c;
    }
    uint8_t two[2];
    // "Zm9v" decodes to three bytes, one more than the buffer holds.
    EXPECT_EQ(Base64Decode("Zm9v", two, sizeof two), -1);
    EXPECT_EQ(Base64Decode(nullptr, two, sizeof two), -1);
}

} // namespace
