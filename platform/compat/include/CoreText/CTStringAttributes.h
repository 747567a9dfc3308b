#pragma once
// Attribute names of attributed strings that CoreText reads: the font (a
// CTFontRef; without it text is set in the label face at 12 points) and
// the foreground colour (a CGColorRef; without it black).
#include <CoreFoundation/CFString.h>

#ifdef __cplusplus
extern "C" {
#endif

extern const CFStringRef kCTFontAttributeName;
extern const CFStringRef kCTForegroundColorAttributeName;

#ifdef __cplusplus
}
#endif
