#include "platform/compat/CTCompatLine.h"

#include <CoreText/CTFramesetter.h>

struct CTCompatFramesetter : compat::CFObject {
    explicit CTCompatFramesetter(CFAttributedStringRef string)
        : CFObject(compat::kTypeFramesetter, false), string(string)
    {
        CFRetain(string);
    }
    ~CTCompatFramesetter() override { compat::ReleaseIfAny(string); }
    const CFAttributedStringRef string;
};

struct CTCompatFrame : compat::CFObject {
    CTCompatFrame() : CFObject(compat::kTypeFrame, false), lines(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks)) {}
    ~CTCompatFrame() override { compat::ReleaseIfAny(lines); }
    const CFMutableArrayRef lines;
};

namespace {

bool IsSeparator(UniChar u)
{
    return u == '\n' || u == '\r' || u == 0x2028 || u == 0x2029;
}

} // namespace

extern "C" {

CFTypeID CTFramesetterGetTypeID(void)
{
    return compat::kTypeFramesetter;
}

CFTypeID CTFrameGetTypeID(void)
{
    return compat::kTypeFrame;
}

CTFramesetterRef CTFramesetterCreateWithAttributedString(CFAttributedStringRef attrString)
{
    if (CFGetTypeID(attrString) != CFAttributedStringGetTypeID())
        return nullptr;
    return new CTCompatFramesetter(attrString);
}

CTFrameRef CTFramesetterCreateFrame(CTFramesetterRef framesetter, CFRange stringRange, CGPathRef path, CFDictionaryRef)
{
    const CTCompatFramesetter* f = compat::Checked<CTCompatFramesetter>(framesetter, compat::kTypeFramesetter);
    CFIndex length = CFAttributedStringGetLength(f == nullptr ? nullptr : f->string);
    if (f == nullptr || path == nullptr || stringRange.location < 0 || stringRange.length < 0 ||
        stringRange.location + stringRange.length > length)
        return nullptr;
    CFIndex end = stringRange.length == 0 ? length : stringRange.location + stringRange.length;
    CFStringRef text = CFAttributedStringGetString(f->string);
    CTCompatFrame* frame = new CTCompatFrame;
    CFIndex start = stringRange.location;
    while (start < end) {
        CFIndex stop = start;
        while (stop < end && !IsSeparator(CFStringGetCharacterAtIndex(text, stop)))
            ++stop;
        CTCompatLine* line = compat::CreateLine(f->string, CFRangeMake(start, stop - start));
        if (line != nullptr) {
            CFArrayAppendValue(frame->lines, line);
            CFRelease(line);
        }
        if (stop < end && CFStringGetCharacterAtIndex(text, stop) == '\r' && stop + 1 < end &&
            CFStringGetCharacterAtIndex(text, stop + 1) == '\n')
            ++stop;
        start = stop + 1;
    }
    return frame;
}

CFArrayRef CTFrameGetLines(CTFrameRef frame)
{
    const CTCompatFrame* f = compat::Checked<CTCompatFrame>(frame, compat::kTypeFrame);
    return f == nullptr ? nullptr : f->lines;
}

} // extern "C"
