/*
 * Lines are made from attributed strings. A line takes its font and colour from the attributes at
 * index 0, then gets one glyph per code point and each glyph's pen offset from the face's
 * advances. Drawing places each glyph at the text position plus its offset, measured through the
 * text matrix and then the CTM, in the colour or black. Afterwards the text position moves on by
 * the line width.
 */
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
    : CFObject(compat::kTypeLine, false), mFont(compat::FontOf(font)), mColour(colour),
      mRange(range) {
    // Both references are held until the destructor releases them.
    CFRetain(font);
    CFRetain(colour);
}

CTCompatLine::~CTCompatLine() {
    compat::ReleaseIfAny(mFont);
    compat::ReleaseIfAny(mColour);
}

namespace compat {

CTCompatLine* CreateLine(CFAttributedStringRef string, CFRange range) {
    // Attributes are always read at index 0, so every line, including a frame's later lines, takes
    // the style of the string's first character.
    CFDictionaryRef attributes = CFAttributedStringGetAttributes(string, 0, nullptr);
    CTFontRef font = static_cast<CTFontRef>(CFDictionaryGetValue(attributes, kCTFontAttributeName));
    CTFontRef made = nullptr;
    // A missing or non-font value falls back to a 12 pt label font. made holds that creation
    // reference and is released once the line has retained it.
    if (FontOf(font) == nullptr) font = made = AppKitBridgeCreateLabelFont(12);
    if (font == nullptr) return nullptr;
    CGColorRef colour = const_cast<CGColorRef>(static_cast<const CGCompatColor*>(
        CFDictionaryGetValue(attributes, kCTForegroundColorAttributeName)));
    // A value that is not a colour is dropped, and the line then draws black.
    if (CFGetTypeID(colour) != CGColorGetTypeID()) colour = nullptr;
    CTCompatLine* line = new CTCompatLine(font, colour, range);
    compat::ReleaseIfAny(made);

    std::vector<UniChar> units(static_cast<size_t>(range.length));
    CFStringGetCharacters(CFAttributedStringGetString(string), range, units.data());
    CFIndex i = 0;
    // mOffsets[k] is the sum of the advances before glyph k: advances 5 and 7 give offsets 0 and 5
    // and a width of 12. A surrogate pair yields one glyph.
    while (i < range.length) {
        CGGlyph g = line->mFont->mFace->GlyphOf(NextCodePoint(units.data(), range.length, i));
        line->mGlyphs.push_back(g);
        line->mOffsets.push_back(line->mWidth);
        line->mWidth += line->mFont->Scaled(line->mFont->mFace->AdvanceOf(g));
    }
    return line;
}

} // namespace compat

namespace {

const CTCompatLine* AsLine(CTLineRef line) {
    return compat::Checked<CTCompatLine>(line, compat::kTypeLine);
}

// The linear part of a transform, applied to a vector.
CGPoint Apply(const CGAffineTransform& t, CGFloat x, CGFloat y) {
    return CGPointMake(t.a * x + t.c * y, t.b * x + t.d * y);
}

} // namespace

extern "C" {

CFTypeID CTLineGetTypeID(void) {
    return compat::kTypeLine;
}

CTLineRef CTLineCreateWithAttributedString(CFAttributedStringRef attrString) {
    if (CFGetTypeID(attrString) != CFAttributedStringGetTypeID()) return nullptr;
    return compat::CreateLine(attrString, CFRangeMake(0, CFAttributedStringGetLength(attrString)));
}

double CTLineGetTypographicBounds(CTLineRef line, CGFloat* ascent, CGFloat* descent,
                                  CGFloat* leading) {
    const CTCompatLine* l = AsLine(line);
    if (l == nullptr) return 0;
    // The metrics come from the font, not from the glyphs, so every line in one font reports the
    // same values.
    if (ascent != nullptr) *ascent = l->mFont->Scaled(l->mFont->mFace->Ascender());
    if (descent != nullptr) *descent = l->mFont->Scaled(l->mFont->mFace->Descender());
    if (leading != nullptr) *leading = l->mFont->Scaled(l->mFont->mFace->LineGap());
    return l->mWidth;
}

CFIndex CTLineGetGlyphCount(CTLineRef line) {
    const CTCompatLine* l = AsLine(line);
    return l == nullptr ? 0 : static_cast<CFIndex>(l->mGlyphs.size());
}

CFRange CTLineGetStringRange(CTLineRef line) {
    const CTCompatLine* l = AsLine(line);
    return l == nullptr ? CFRangeMake(0, 0) : l->mRange;
}

void CTLineDraw(CTLineRef line, CGContextRef context) {
    const CTCompatLine* l = AsLine(line);
    CGCompatContext* c = compat::ContextOf(context);
    if (l == nullptr || c == nullptr) return;
    const CGAffineTransform& text = c->mTextMatrix;
    const CGAffineTransform& ctm = c->mState.ctm;
    // Only the text matrix's linear part goes into the glyph transform, because each glyph origin
    // carries its translation.
    CGAffineTransform glyphToDevice =
        CGAffineTransformConcat(CGAffineTransformMake(text.a, text.b, text.c, text.d, 0, 0), ctm);
    std::vector<CGPoint> origins;
    origins.reserve(l->mGlyphs.size());
    // The origin is the text position plus the offset through the text matrix, then the CTM. With
    // an identity text matrix, position (10,20) and offset 5 give user point (15,20).
    for (CGFloat offset : l->mOffsets) {
        CGPoint v = Apply(text, offset, 0);
        origins.push_back(CGPointApplyAffineTransform(
            CGPointMake(c->mTextPosition.x + v.x, c->mTextPosition.y + v.y), ctm));
    }
    const CGFloat* rgba = l->mColour != nullptr ? CGColorGetComponents(l->mColour) : nullptr;
    uint8_t rgb[3] = {0, 0, 0};
    unsigned alpha = 255;
    if (rgba != nullptr) {
        CGCompatContext::Bytes(rgba, rgb);
        // Alpha is rounded to 0..255: 0.5 gives 127.5, which lround takes to 128.
        alpha = static_cast<unsigned>(std::lround(rgba[3] * 255));
    }
    l->mFont->mFace->Draw(*c, l->mGlyphs.data(), origins.data(), origins.size(), l->mFont->mSize,
                          glyphToDevice, rgb, alpha, c->mState.antialias);
    // Advancing by the line width lets a second draw continue where this one ended.
    CGPoint advance = Apply(text, l->mWidth, 0);
    c->mTextPosition.x += advance.x;
    c->mTextPosition.y += advance.y;
}

} // extern "C"
