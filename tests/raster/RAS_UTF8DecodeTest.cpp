#include "raster/RAS_UTF8Decode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

struct DecodeCase {
    const char* bytes;
    int available; // -1: up to the NUL
    int code;
    int length;
};

TEST(RAS_UTF8Decode, DecodesOneCharacter) {
    const DecodeCase cases[] = {
        {"A", -1, 0x41, 1},
        {"\xC3\xA9", -1, 0xE9, 2}, // two bytes
        {"\xC3\xC0", -1, 0xC0, 2}, // 0xC0 counts as a continuation byte
        {"\xDF\xBF", -1, 0x7FF, 2},
        {"\xE2\x82\xAC", -1, 0x20AC, 3}, // three bytes
        {"\xEF\xBF\xBF", -1, 0xFFFF, 3},
        {"\xF0\x9F\x8E\xB5", -1, 0x20, 4}, // beyond 16 bits: a space
        {"\xC0", -1, 0xC0, 1},             // a lead without its continuation
        {"\xE9"
         "A",
         -1, 0xE9, 1},
        {"\xE2\x82"
         "A",
         -1, 0xE2, 1},
        {"\x80", -1, 0x80, 1},     // a lone continuation byte
        {"\xC1\x81", -1, 0xC1, 1}, // not a lead
        {"\xF5\x80\x80\x80", -1, 0xF5, 1},
        {"\xC3\xA9", 1, 0xC3, 1}, // the limit cuts the sequence
        {"\xE2\x82\xAC", 2, 0xE2, 1},
        {"\xF0\x9F\x8E\xB5", 3, 0xF0, 1},
        {"\xF0\x9F\x8E\xB5", 4, 0x20, 4},
        {"", -1, 0, 1},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)) + " available " +
                     std::to_string(c.available));
        uint16_t code = 0xFFFF;
        EXPECT_EQ(RAS_UTF8Decode(c.bytes, &code, c.available), c.length);
        EXPECT_EQ(code, c.code);
    }
}

// A sequence cut by the end of an unterminated buffer is never read past
// (the sanitizer build sees any read beyond the block).
TEST(RAS_UTF8Decode, TruncatedSequenceAtTheEndOfABufferStaysInside) {
    for (const char* sequence : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x8E\xB5"}) {
        const size_t n = std::strlen(sequence);
        for (size_t cut = 1; cut < n; ++cut) {
            std::unique_ptr<char[]> block(new char[cut]);
            std::memcpy(block.get(), sequence, cut);
            uint16_t code = 0;
            EXPECT_EQ(RAS_UTF8Decode(block.get(), &code, int(cut)), 1);
            EXPECT_EQ(code, uint8_t(sequence[0]));
        }
    }
}

} // namespace
