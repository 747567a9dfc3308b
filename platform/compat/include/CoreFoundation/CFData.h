#pragma once
// Immutable byte blocks.
#include <CoreFoundation/CFBase.h>

#ifdef __cplusplus
extern "C" {
#endif

CFTypeID CFDataGetTypeID(void);
// A new block holding a copy of length bytes; null when length < 0, when
// bytes is null with a length > 0 or when memory cannot be had.
CFDataRef CFDataCreate(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length);
CFIndex CFDataGetLength(CFDataRef data);
// The bytes (valid while the data lives); null for an empty block or null.
const UInt8* CFDataGetBytePtr(CFDataRef data);
// Copies the bytes of range; a range outside the block copies nothing.
void CFDataGetBytes(CFDataRef data, CFRange range, UInt8* buffer);

#ifdef __cplusplus
}
#endif
