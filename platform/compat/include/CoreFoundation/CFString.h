#pragma once
// Immutable strings of UTF-16 code units, created from UTF-8, ASCII or
// UTF-16 text. Lengths and indices count UTF-16 code units.
#include <CoreFoundation/CFBase.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef UInt32 CFStringEncoding;
enum {
    kCFStringEncodingASCII = 0x0600,
    kCFStringEncodingUTF8 = 0x08000100,
};

enum { kCFCompareCaseInsensitive = 1 };

CFTypeID CFStringGetTypeID(void);

// A new string of the NUL-terminated text, or null when the text is null, is
// not valid in the encoding (malformed UTF-8; a byte above 0x7F in ASCII) or
// the encoding is not one of the two above.
CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, const char* text,
                                      CFStringEncoding encoding);
// The same for numBytes bytes, which may hold NULs.
CFStringRef CFStringCreateWithBytes(CFAllocatorRef allocator, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation);
// A new string of count UTF-16 code units (unpaired surrogates are kept).
CFStringRef CFStringCreateWithCharacters(CFAllocatorRef allocator, const UniChar* characters,
                                         CFIndex count);
// A copy with the same characters; null for null.
CFStringRef CFStringCreateCopy(CFAllocatorRef allocator, CFStringRef string);
// printf-style formatting into a new string. Besides the C conversions
// (d i u x X o c s f e g p with h, l, ll and z lengths, widths and
// precisions) "%@" inserts CFCopyDescription of a CF object ("(null)" for
// null). The options are ignored. Null when format is null.
CFStringRef CFStringCreateWithFormat(CFAllocatorRef allocator, CFDictionaryRef formatOptions,
                                     CFStringRef format, ...);

// Length in UTF-16 code units; 0 for null.
CFIndex CFStringGetLength(CFStringRef string);
// The code unit at index; 0 when out of range.
UniChar CFStringGetCharacterAtIndex(CFStringRef string, CFIndex index);
// Copies range.length code units from range.location; a range outside the
// string copies nothing.
void CFStringGetCharacters(CFStringRef string, CFRange range, UniChar* buffer);
// Writes the string NUL-terminated in the encoding; false (buffer holding an
// empty string when bufferSize > 0) when it does not fit in bufferSize bytes
// including the NUL or cannot be encoded.
Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding);
// The string's own NUL-terminated bytes when it has them in that encoding
// (valid while the string lives), else null.
const char* CFStringGetCStringPtr(CFStringRef string, CFStringEncoding encoding);
// The most bytes length code units can take in the encoding, without the NUL.
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
// Orders by UTF-16 code units; kCFCompareCaseInsensitive folds ASCII letters.
// Null sorts before any string.
CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFOptionFlags options);

// [any thread] The constant string of a literal: made once per text and
// never freed (retain and release do nothing).
CFStringRef CFCompatConstantString(const char* text);
#define CFSTR(text) CFCompatConstantString("" text "")

#ifdef __cplusplus
}
#endif
