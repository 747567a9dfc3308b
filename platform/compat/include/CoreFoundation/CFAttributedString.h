#pragma once
// Strings with one set of attributes over their whole length.
#include <CoreFoundation/CFBase.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef const struct CFCompatAttributedString* CFAttributedStringRef;

CFTypeID CFAttributedStringGetTypeID(void);
// A new attributed string of str with attributes (both retained; null
// attributes means none). Null when str is not a string.
CFAttributedStringRef CFAttributedStringCreate(CFAllocatorRef allocator, CFStringRef str,
                                               CFDictionaryRef attributes);
// The string (not retained) and its length in UTF-16 units.
CFStringRef CFAttributedStringGetString(CFAttributedStringRef aStr);
CFIndex CFAttributedStringGetLength(CFAttributedStringRef aStr);
// The attributes at loc (not retained; null when there are none or loc is
// outside); effectiveRange, when not null, receives the whole string.
CFDictionaryRef CFAttributedStringGetAttributes(CFAttributedStringRef aStr, CFIndex loc,
                                                CFRange* effectiveRange);

#ifdef __cplusplus
}
#endif
