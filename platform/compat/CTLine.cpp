#include "platform/compat/CTCompatLine.h"

#include <CoreFoundation/CFDictionary.h>
#include <CoreText/CTStringAttributes.h>

#include <AppKitBridge/AppKitBridge.h>

#include <cmath>

extern "C" {
const CFStringRef kCTFontAttributeName = CFSTR("NSFont");
const CFStringRef kCTForegroundColorAttributeName = CFSTR("NSColor");
}

CTCompatLine::CTCompatLine(CTFontRef font, CGColorRef colour, CFRange range)
    : CFObject(compat::kTypeLine, false), font(compat::FontOf(font)), colour(colour), range(range)
{
    CFRetain(font);
    CFRetain(colour);
}

CTCompatLine::~CTCompatLine()
{
    compat::ReleaseIfAny(font);
    compat::ReleaseIfAny(colour);
}

namespace compat {

CTCompatLine* CreateLine(CFAttributedStringRef string, CFRange range)
{
    CFDictionaryRef attributes = CFAttributedStringGetAttributes(string, 0, nullptr);
    CTFontRef font = static_cast<CTFontRef>(CFDictionaryGetValue(attributes, kCTFontAttributeName));
    CTFontRef made = nullptr;
    if (FontOf(font) == nullptr)
        font = made = AppKitBridgeCreateLabelFont(12);
    if (font == nullptr)
        return nullptr;
    CGColorRef colour =
        const_cast<CGColorRef>(static_cast<const CGCompatColor*>(CFDictionaryGetValue(attributes, kCTForegroundColorAttributeName)));
    if (CFGetTypeID(colour) != CGColorGetTypeID())
        colour = nullptr;
    CTCompatLine* line = new CTCompatLine(font, colour, range);
    compat::ReleaseIfAny(made);

    std::vector<UniChar> units(static_cast<size_t>(range.length));
    CFStringGetCharacters(CFAttributedStringGetString(string), range, units.data());
    CFIndex i = 0;
    while (i < range.length) {
        CGGlyph g = line->font->face->GlyphOf(NextCodePoint(units.data(), range.length, i));
        line->glyphs.push_back(g);
        line->offsets.push_back(line->width);
        line->width += line->font->Scaled(line->font->face->AdvanceOf(g));
    }
    return line;
}

} // namespace compat

namespace {

const CTCompatLine* AsLine(CTLineRef line)
{
    return compat::Checked<CTCompatLine>(line, compat::kTypeLine);
}

// The linear part of a transform, applied to a vector.
CGPoint Apply(const CGAffineTransform& t, CGFloat x, CGFloat y)
{
    return CGPointMake(t.a * x + t.c * y, t.b * x + t.d * y);
}

} // namespace

extern "C" {

CFTypeID CTLineGetTypeID(void)
{
    return compat::kTypeLine;
}

CTLineRef CTLineCreateWithAttributedString(CFAttributedStringRef attrString)
{
    if (CFGetTypeID(attrString) != CFAttributedStringGetTypeID())
        return nullptr;
    return compat::CreateLine(attrString, CFRangeMake(0, CFAttributedStringGetLength(attrString)));
}

double CTLineGetTypographicBounds(CTLineRef line, CGFloat* ascent, CGFloat* descent, CGFloat* leading)
{
    const CTCompatLine* l = AsLine(line);
    if (l == nullptr)
        return 0;
    if (ascent != nullptr)
        *ascent = l->font->Scaled(l->font->face->Ascender());
    if (descent != nullptr)
        *descent = l->font->Scaled(l->font->face->Descender());
    if (leading != nullptr)
        *leading = l->font->Scaled(l->font->face->LineGap());
    return l->width;
}

CFIndex CTLineGetGlyphCount(CTLineRef line)
{
    const CTCompatLine* l = AsLine(line);
    return l == nullptr ? 0 : static_cast<CFIndex>(l->glyphs.size());
}

CFRange CTLineGetStringRange(CTLineRef line)
{
    const CTCompatLine* l = AsLine(line);
    return l == nullptr ? CFRangeMake(0, 0) : l->range;
}

void CTLineDraw(CTLineRef line, CGContextRef context)
{
    const CTCompatLine* l = AsLine(line);
    CGCompatContext* c = compat::ContextOf(context);
    if (l == nullptr || c == nullptr)
        return;
    const CGAffineTransform& text = c->textMatrix;
    const CGAffineTransform& ctm = c->state.ctm;
    CGAffineTransform glyphToDevice = CGAffineTransformConcat(CGAffineTransformMake(text.a, text.b, text.c, text.d, 0, 0), ctm);
    std::vector<CGPoint> origins;
    origins.reserve(l->glyphs.size());
    for (CGFloat offset : l->offsets) {
        CGPoint v = Apply(text, offset, 0);
        origins.push_back(CGPointApplyAffineTransform(
            CGPointMake(c->textPosition.x + v.x, c->textPosition.y + v.y), ctm));
    }
    const CGFloat* rgba = l->colour != nullptr ? CGColorGetComponents(l->colour) : nullptr;
    uint8_t rgb[3] = {0, 0, 0};
    unsigned alpha = 255;
    if (rgba != nullptr) {
        CGCompatContext::Bytes(rgba, rgb);
        alpha = static_cast<unsigned>(std::lround(rgba[3] * 255));
    }
    l->font->face->Draw(*c, l->glyphs.data(), origins.data(), origins.size(), l->font->size, glyphToDevice, rgb,
                        alpha, c->state.antialias);
    CGPoint advance = Apply(text, l->width, 0);
    c->textPosition.x += advance.x;
    c->textPosition.y += advance.y;
}

} // extern "C"
