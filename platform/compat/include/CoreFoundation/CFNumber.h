#pragma once
// Immutable numbers: an integer of up to 64 bits or a double, remembering
// the type they were created with.
#include <CoreFoundation/CFBase.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef CFIndex CFNumberType;
enum {
    kCFNumberSInt8Type = 1,
    kCFNumberSInt16Type = 2,
    kCFNumberSInt32Type = 3,
    kCFNumberSInt64Type = 4,
    kCFNumberFloat32Type = 5,
    kCFNumberFloat64Type = 6,
    kCFNumberCharType = 7,
    kCFNumberShortType = 8,
    kCFNumberIntType = 9,
    kCFNumberLongType = 10,
    kCFNumberLongLongType = 11,
    kCFNumberFloatType = 12,
    kCFNumberDoubleType = 13,
    kCFNumberCFIndexType = 14,
    kCFNumberNSIntegerType = 15,
    kCFNumberCGFloatType = 16,
};

CFTypeID CFNumberGetTypeID(void);
// A new number read from *value as the given type; null for an unknown type
// or a null value pointer.
CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType type, const void* value);
CFNumberType CFNumberGetType(CFNumberRef number);
Boolean CFNumberIsFloatType(CFNumberRef number);
// Stores the number into *value as the given type. True when the value is
// exact there; false when it was truncated, rounded or out of range (the
// converted value is stored all the same), for an unknown type or null.
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* value);

#ifdef __cplusplus
}
#endif
