/*
 * Checks that the text form of a system-exclusive message writes each byte as two upper-case hex
 * digits with spaces between them into the caller's buffer, keeps only whole bytes that fit and
 * returns that buffer, and that Clear resets the offset, data and size.
 */
#include "framework/ISysEx.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ISysEx, TextFormIsBoundedByTheBuffer) {
    const uint8_t bytes[] = {0xF0, 0x7E, 0x7F, 0x09, 0xF7};
    struct Case {
        const uint8_t* data;
        int size;
        int outSize;
        const char* expected;
    } cases[] = {
        {bytes, 5, 64, "F0 7E 7F 09 F7"},
        {bytes, 3, 9, "F0 7E 7F"}, // exactly three characters a byte
        {bytes, 5, 8, "F0 7E"},    // room for two bytes only
        {bytes, 5, 2, ""},
        {bytes, 0, 16, ""},
        {bytes, -4, 16, ""},
        {nullptr, 5, 16, ""},
    };
    // Cases with no room, no bytes, a negative size or a null pointer must still leave an empty,
    // terminated string.
    for (const Case& c : cases) {
        ISysEx msg;
        msg.mData = c.data;
        msg.mSize = c.size;
        std::string out(c.outSize, '#'); // exactly outSize bytes for ASan
        EXPECT_EQ(msg.SysExStr(&out[0], c.outSize), &out[0]);
        EXPECT_STREQ(out.c_str(), c.expected);
    }
}

TEST(ISysEx, Clear) {
    const uint8_t byte = 0xF0;
    ISysEx msg{5, &byte, 1};
    msg.Clear();
    EXPECT_EQ(msg.mOffset, 0);
    EXPECT_EQ(msg.mData, nullptr);
    EXPECT_EQ(msg.mSize, 0);
}

} // namespace
