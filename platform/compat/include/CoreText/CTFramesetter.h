#pragma once
// Frames of text in a path. The stand-in breaks lines only at line
// separators ("\n", "\r", U+2028, U+2029; "\r\n" counts once; a final
// separator starts no line) and never at the path's width.
#include <CoreFoundation/CFAttributedString.h>
#include <CoreGraphics/CGPath.h>
#include <CoreText/CTFrame.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef const struct CTCompatFramesetter* CTFramesetterRef;

CFTypeID CTFramesetterGetTypeID(void);
// Null when attrString is not an attributed string.
CTFramesetterRef CTFramesetterCreateWithAttributedString(CFAttributedStringRef attrString);
// A new frame of the characters in stringRange (length 0: to the end);
// null for a null path or a range outside the string. frameAttributes are ignored.
CTFrameRef CTFramesetterCreateFrame(CTFramesetterRef framesetter, CFRange stringRange,
                                    CGPathRef path, CFDictionaryRef frameAttributes);

#ifdef __cplusplus
}
#endif
