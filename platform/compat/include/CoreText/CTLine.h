#pragma once
// A line of glyphs set from an attributed string: one glyph per character
// (the face's missing glyph where it has none), placed by unhinted advances
// without kerning.
#include <CoreFoundation/CFAttributedString.h>
#include <CoreGraphics/CoreGraphics.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef const struct CTCompatLine* CTLineRef;

CFTypeID CTLineGetTypeID(void);
// A new line of the whole string; null when it is not an attributed string.
CTLineRef CTLineCreateWithAttributedString(CFAttributedStringRef attrString);
// The typographic width (sum of advances, trailing blanks included); the
// font's ascent, descent and leading through the pointers that are not null.
double CTLineGetTypographicBounds(CTLineRef line, CGFloat* ascent, CGFloat* descent,
                                  CGFloat* leading);
CFIndex CTLineGetGlyphCount(CTLineRef line);
// The characters of the attributed string the line was set from.
CFRange CTLineGetStringRange(CTLineRef line);
// Draws the line with its baseline origin at the context's text position,
// glyphs transformed by the text matrix and the CTM, with the context's
// antialiasing and clip; advances the text position by the width.
void CTLineDraw(CTLineRef line, CGContextRef context);

#ifdef __cplusplus
}
#endif
