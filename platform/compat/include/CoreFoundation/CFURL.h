#pragma once
// File URLs: a file-system path and whether it names a folder.
#include <CoreFoundation/CFBase.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef const struct CFCompatURL* CFURLRef;
typedef CFIndex CFURLPathStyle;
enum { kCFURLPOSIXPathStyle = 0 };

CFTypeID CFURLGetTypeID(void);
// A new URL of the POSIX path; null for null or an empty path.
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef path,
                                       CFURLPathStyle style, Boolean isDirectory);
// A new string of the URL's path (no trailing "/" but for the root).
CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle style);
// The path as UTF-8 into buffer (maxBufLen bytes with the NUL); false when
// it does not fit or url is null.
Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8* buffer,
                                         CFIndex maxBufLen);

#ifdef __cplusplus
}
#endif
