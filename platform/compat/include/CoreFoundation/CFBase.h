#pragma once
// Base types and the reference-counted object core of our CoreFoundation
// stand-in. Every CF object (strings, arrays, dictionaries, numbers, data and
// the CoreGraphics/CoreText objects built on them) starts with a retain count
// of 1 when a ...Create or ...Copy call returns it; CFRetain adds one,
// CFRelease drops one and frees the object at 0. Counting is atomic, so an
// object may be retained and released from any thread.
//
// Threads, for every call of the stand-in: [any thread]; an object that a
// call changes (a mutable array or dictionary, a context, a path) is used by
// one thread at a time, immutable objects by any number.
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned char Boolean;
typedef uint8_t UInt8;
typedef int8_t SInt8;
typedef uint16_t UInt16;
typedef int16_t SInt16;
typedef uint32_t UInt32;
typedef int32_t SInt32;
typedef uint64_t UInt64;
typedef int64_t SInt64;
typedef float Float32;
typedef double Float64;
typedef uint16_t UniChar;
typedef int32_t OSStatus;
typedef int16_t OSErr;
typedef uint32_t OSType;

typedef long CFIndex;
typedef unsigned long CFTypeID;
typedef unsigned long CFOptionFlags;
typedef unsigned long CFHashCode;
typedef CFIndex CFComparisonResult;

enum { kCFCompareLessThan = -1, kCFCompareEqualTo = 0, kCFCompareGreaterThan = 1 };
enum { kCFNotFound = -1 };

typedef const void* CFTypeRef;
typedef const struct CFCompatAllocator* CFAllocatorRef;
typedef const struct CFCompatString* CFStringRef;
typedef const struct CFCompatArray* CFArrayRef;
typedef struct CFCompatArray* CFMutableArrayRef;
typedef const struct CFCompatDictionary* CFDictionaryRef;
typedef struct CFCompatDictionary* CFMutableDictionaryRef;
typedef const struct CFCompatNumber* CFNumberRef;
typedef const struct CFCompatData* CFDataRef;

typedef struct {
    CFIndex location;
    CFIndex length;
} CFRange;

static inline CFRange CFRangeMake(CFIndex location, CFIndex length) {
    CFRange r;
    r.location = location;
    r.length = length;
    return r;
}

// [any thread] CFRetain returns its argument (null stays null); CFRelease of
// null does nothing. The static objects (allocators, CFSTR constants) ignore
// both.
CFTypeRef CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);
// The current retain count; 0 for null.
CFIndex CFGetRetainCount(CFTypeRef object);
// The object's type id, compared with the ...GetTypeID() of each type; 0 for null.
CFTypeID CFGetTypeID(CFTypeRef object);
// Equality and hash by value (strings by characters, numbers by value, arrays
// and dictionaries by contents); objects of different types are unequal.
Boolean CFEqual(CFTypeRef a, CFTypeRef b);
CFHashCode CFHash(CFTypeRef object);
// A new string describing the object (a string describes itself); null for null.
CFStringRef CFCopyDescription(CFTypeRef object);

// Allocators. kCFAllocatorDefault (null) and kCFAllocatorSystemDefault and
// kCFAllocatorMalloc use the C heap; kCFAllocatorNull allocates nothing and
// frees nothing.
extern const CFAllocatorRef kCFAllocatorDefault;
extern const CFAllocatorRef kCFAllocatorSystemDefault;
extern const CFAllocatorRef kCFAllocatorMalloc;
extern const CFAllocatorRef kCFAllocatorNull;

CFTypeID CFAllocatorGetTypeID(void);
CFAllocatorRef CFAllocatorGetDefault(void);
// [any thread] size bytes from the allocator, null when size <= 0 or the
// memory cannot be had. The hint is ignored.
void* CFAllocatorAllocate(CFAllocatorRef allocator, CFIndex size, CFOptionFlags hint);
// Frees a block from CFAllocatorAllocate of the same allocator; null is ignored.
void CFAllocatorDeallocate(CFAllocatorRef allocator, void* block);

#ifdef __cplusplus
}
#endif
