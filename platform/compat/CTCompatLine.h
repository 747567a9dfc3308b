#pragma once
// The line behind CTLineRef, also made by frames for each of their lines.
#include "platform/compat/CTCompatFont.h"

#include <CoreText/CTLine.h>

#include <vector>

struct CTCompatLine : compat::CFObject {
    CTCompatLine(CTFontRef font, CGColorRef colour, CFRange range);
    ~CTCompatLine() override;

    const CTCompatFont* const mFont; // retained
    const CGColorRef mColour;        // retained; null draws black
    const CFRange mRange;
    std::vector<CGGlyph> mGlyphs;
    std::vector<CGFloat> mOffsets; // pen position of each glyph from the line's origin
    CGFloat mWidth = 0;
};

namespace compat {

// A new line of the characters in range of an attributed string, set in its
// font and colour; null when there is no font at all.
CTCompatLine* CreateLine(CFAttributedStringRef string, CFRange range);

} // namespace compat
