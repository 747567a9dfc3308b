/*
 * Splits an attributed string into lines at line and paragraph separators and collects them into a
 * frame. The framesetter retains its string. Each frame owns a CF array of CTCompatLine objects
 * made by CreateLine. The path argument only has to be non-null; it plays no part in layout.
 */
#include "platform/compat/CTCompatLine.h"

#include <CoreText/CTFramesetter.h>

struct CTCompatFramesetter : compat::CFObject {
    explicit CTCompatFramesetter(CFAttributedStringRef string)
        : CFObject(compat::kTypeFramesetter, false), mString(string) {
        // Balanced by the release in the destructor.
        CFRetain(string);
    }
    ~CTCompatFramesetter() override { compat::ReleaseIfAny(mString); }
    const CFAttributedStringRef mString;
};

struct CTCompatFrame : compat::CFObject {
    CTCompatFrame()
        : CFObject(compat::kTypeFrame, false),
          mLines(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks)) {}
    ~CTCompatFrame() override { compat::ReleaseIfAny(mLines); }
    const CFMutableArrayRef mLines;
};

namespace {

bool IsSeparator(UniChar u) {
    // Line feed, carriage return, and the Unicode line and paragraph separators.
    return u == '\n' || u == '\r' || u == 0x2028 || u == 0x2029;
}

} // namespace

extern "C" {

CFTypeID CTFramesetterGetTypeID(void) {
    return compat::kTypeFramesetter;
}

CFTypeID CTFrameGetTypeID(void) {
    return compat::kTypeFrame;
}

CTFramesetterRef CTFramesetterCreateWithAttributedString(CFAttributedStringRef attrString) {
    if (CFGetTypeID(attrString) != CFAttributedStringGetTypeID()) return nullptr;
    return new CTCompatFramesetter(attrString);
}

CTFrameRef CTFramesetterCreateFrame(CTFramesetterRef framesetter, CFRange stringRange,
                                    CGPathRef path, CFDictionaryRef) {
    const CTCompatFramesetter* f =
        compat::Checked<CTCompatFramesetter>(framesetter, compat::kTypeFramesetter);
    CFIndex length = CFAttributedStringGetLength(f == nullptr ? nullptr : f->mString);
    if (f == nullptr || path == nullptr || stringRange.location < 0 || stringRange.length < 0 ||
        stringRange.location + stringRange.length > length)
        return nullptr;
    // A zero length means "to the end of the string": range (5,0) covers index 5 through the last
    // character.
    CFIndex end = stringRange.length == 0 ? length : stringRange.location + stringRange.length;
    CFStringRef text = CFAttributedStringGetString(f->mString);
    CTCompatFrame* frame = new CTCompatFrame;
    CFIndex start = stringRange.location;
    // Separators are excluded from lines. "a\n\nb" gives lines "a", "" and "b", while a trailing
    // separator adds no empty line because start then reaches end.
    while (start < end) {
        CFIndex stop = start;
        while (stop < end && !IsSeparator(CFStringGetCharacterAtIndex(text, stop))) ++stop;
        CTCompatLine* line = compat::CreateLine(f->mString, CFRangeMake(start, stop - start));
        if (line != nullptr) {
            CFArrayAppendValue(frame->mLines, line);
            // The array holds its own retain, so dropping the creation reference leaves the frame
            // as sole owner.
            CFRelease(line);
        }
        // CR followed by LF counts as one break.
        if (stop < end && CFStringGetCharacterAtIndex(text, stop) == '\r' && stop + 1 < end &&
            CFStringGetCharacterAtIndex(text, stop + 1) == '\n')
            ++stop;
        start = stop + 1;
    }
    return frame;
}

CFArrayRef CTFrameGetLines(CTFrameRef frame) {
    const CTCompatFrame* f = compat::Checked<CTCompatFrame>(frame, compat::kTypeFrame);
    // Returned without a retain; the array lives as long as the frame.
    return f == nullptr ? nullptr : f->mLines;
}

} // extern "C"
