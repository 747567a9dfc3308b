/*
 * Checks number conversion between widths and between integer and floating types. The getter
 * returns false when the value does not fit or loses a fraction, but still writes its nearest
 * result. Numbers compare and hash by value, whatever type they were created with.
 */
#include <CoreFoundation/CoreFoundation.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(CFNumber, RoundTripsEachWidthAndReportsLoss) {
    int32_t version = 0x00050505;
    CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt32Type, &version);
    EXPECT_EQ(CFNumberGetType(n), kCFNumberSInt32Type);
    EXPECT_FALSE(CFNumberIsFloatType(n));
    int32_t i32 = 0;
    EXPECT_TRUE(CFNumberGetValue(n, kCFNumberSInt32Type, &i32));
    EXPECT_EQ(i32, version);
    int64_t i64 = 0;
    EXPECT_TRUE(CFNumberGetValue(n, kCFNumberSInt64Type, &i64));
    EXPECT_EQ(i64, version);
    int16_t i16 = 0;
    // 0x00050505 is 328965, far above the int16 maximum of 32767, so the conversion reports the
    // loss.
    EXPECT_FALSE(CFNumberGetValue(n, kCFNumberSInt16Type, &i16)); // does not fit
    double d = 0;
    EXPECT_TRUE(CFNumberGetValue(n, kCFNumberFloat64Type, &d));
    EXPECT_EQ(d, version);
    CFRelease(n);

    int8_t small = -5;
    n = CFNumberCreate(nullptr, kCFNumberSInt8Type, &small);
    EXPECT_TRUE(CFNumberGetValue(n, kCFNumberSInt32Type, &i32));
    EXPECT_EQ(i32, -5); // sign kept across widths
    CFRelease(n);

    double half = 2.5;
    n = CFNumberCreate(nullptr, kCFNumberFloat64Type, &half);
    EXPECT_TRUE(CFNumberIsFloatType(n));
    // 2.5 loses its fraction: the call returns false, yet it still stores the truncated 2.
    EXPECT_FALSE(CFNumberGetValue(n, kCFNumberSInt32Type, &i32));
    EXPECT_EQ(i32, 2);
    float f = 0;
    EXPECT_TRUE(CFNumberGetValue(n, kCFNumberFloat32Type, &f));
    EXPECT_EQ(f, 2.5f);
    CFRelease(n);

    double huge = 1e300;
    n = CFNumberCreate(nullptr, kCFNumberDoubleType, &huge);
    // 1e300 is out of int64 range, so the result saturates at INT64_MAX and the call returns
    // false.
    EXPECT_FALSE(CFNumberGetValue(n, kCFNumberSInt64Type, &i64));
    EXPECT_EQ(i64, INT64_MAX);
    CFRelease(n);
}

TEST(CFNumber, RefusesUnknownTypesAndComparesByValue) {
    int32_t v = 3;
    // 99 is not a number type, and a null value pointer is refused too.
    EXPECT_EQ(CFNumberCreate(nullptr, 99, &v), nullptr);
    EXPECT_EQ(CFNumberCreate(nullptr, kCFNumberSInt32Type, nullptr), nullptr);
    EXPECT_FALSE(CFNumberGetValue(nullptr, kCFNumberSInt32Type, &v));
    // A string is not a number: the getter checks the type.
    EXPECT_FALSE(
        CFNumberGetValue(reinterpret_cast<CFNumberRef>(CFSTR("3")), kCFNumberSInt32Type, &v));

    int64_t w = 3;
    double x = 3.0;
    CFNumberRef a = CFNumberCreate(nullptr, kCFNumberSInt32Type, &v);
    CFNumberRef b = CFNumberCreate(nullptr, kCFNumberSInt64Type, &w);
    CFNumberRef c = CFNumberCreate(nullptr, kCFNumberFloat64Type, &x);
    // 3 stored as SInt32, SInt64 and Float64 are all equal, and the integer and floating forms
    // hash alike, so any of them can be used as a dictionary key to find the others.
    EXPECT_TRUE(CFEqual(a, b));
    EXPECT_TRUE(CFEqual(a, c));
    EXPECT_EQ(CFHash(a), CFHash(c));
    for (CFNumberRef n : {a, b, c}) CFRelease(n);
}

} // namespace
