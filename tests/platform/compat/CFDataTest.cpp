/*
 * Checks that a data block keeps its own copy of the bytes, that range reads are bounds-checked,
 * and that bad arguments are refused while a zero-length block with null bytes is allowed.
 */
#include <CoreFoundation/CoreFoundation.h>

#include <gtest/gtest.h>

namespace {

TEST(CFData, CopiesBytesAndChecksArguments) {
    UInt8 bytes[] = {1, 2, 3, 0, 5};
    CFDataRef d = CFDataCreate(nullptr, bytes, 5);
    bytes[0] = 9; // the block holds its own copy
    EXPECT_EQ(CFDataGetLength(d), 5);
    EXPECT_EQ(CFDataGetBytePtr(d)[0], 1);
    UInt8 out[2] = {0, 0};
    // Range (3, 2) copies bytes 3 and 4, which are 0 and 5, so out[1] becomes 5.
    CFDataGetBytes(d, CFRangeMake(3, 2), out);
    EXPECT_EQ(out[1], 5);
    CFDataGetBytes(d, CFRangeMake(4, 2), out); // past the end: nothing copied
    EXPECT_EQ(out[0], 0);
    CFRelease(d);

    // Null bytes are refused when the length is non-zero, and a negative length is refused as
    // well; a zero length with null bytes gives a valid, empty block with a null byte pointer.
    EXPECT_EQ(CFDataCreate(nullptr, nullptr, 3), nullptr);
    EXPECT_EQ(CFDataCreate(nullptr, bytes, -1), nullptr);
    CFDataRef empty = CFDataCreate(nullptr, nullptr, 0);
    EXPECT_EQ(CFDataGetLength(empty), 0);
    EXPECT_EQ(CFDataGetBytePtr(empty), nullptr);
    CFRelease(empty);
}

} // namespace
