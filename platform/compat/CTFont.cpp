/*
 * Fonts as a face from the face table plus a point size. Every metric the face reports in font
 * units goes through Scaled to become points. Character-to-glyph mapping decodes surrogate pairs
 * through NextCodePoint. Name lookup and the label font both give a size of 12 when the requested
 * size is not positive.
 */
#include "platform/compat/CTCompatFont.h"

#include <AppKitBridge/AppKitBridge.h>

#include <cstdio>

CTCompatFont::CTCompatFont(const compat::FontFace* face, CGFloat size)
    : CFObject(compat::kTypeFont, false), mFace(face), mSize(size) {}

bool CTCompatFont::Equal(const CFObject& other) const {
    const CTCompatFont& o = static_cast<const CTCompatFont&>(other);
    // Faces are compared by pointer and sizes must be exactly equal.
    return mFace == o.mFace && mSize == o.mSize;
}

std::string CTCompatFont::Describe() const {
    char text[128];
    std::snprintf(text, sizeof text, "<CTFont %s %g pt>", mFace->PostScriptName(), mSize);
    return text;
}

CGFloat CTCompatFont::Scaled(int units) const {
    // The CGFloat size makes the division floating-point: 1000 units at 12 pt with 2048 units per
    // em is about 5.86 pt.
    return units * mSize / mFace->UnitsPerEm();
}

namespace compat {

const CTCompatFont* FontOf(CTFontRef font) {
    return Checked<CTCompatFont>(font, kTypeFont);
}

// Needs i < count on entry. A high surrogate followed by a low one combines: D83D, DE00 gives
// 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and i advances by two. Any other unit is returned as
// it is, advancing i by one.
uint32_t NextCodePoint(const UniChar* units, CFIndex count, CFIndex& i) {
    uint32_t u = units[i++];
    if (u >= 0xD800 && u <= 0xDBFF && i < count && units[i] >= 0xDC00 && units[i] <= 0xDFFF)
        u = 0x10000 + ((u - 0xD800) << 10) + (units[i++] - 0xDC00);
    return u;
}

} // namespace compat

extern "C" {

CFTypeID CTFontGetTypeID(void) {
    return compat::kTypeFont;
}

// The transform argument is ignored. A non-string name or an unknown face gives null.
CTFontRef CTFontCreateWithName(CFStringRef name, CGFloat size, const CGAffineTransform*) {
    if (CFGetTypeID(name) != CFStringGetTypeID()) return nullptr;
    const compat::FontFace* face = compat::FontFace::Find(compat::Utf8Of(name));
    if (face == nullptr) return nullptr;
    return new CTCompatFont(face, size > 0 ? size : 12);
}

CFStringRef CTFontCopyPostScriptName(CTFontRef font) {
    const CTCompatFont* f = compat::FontOf(font);
    return f == nullptr ? nullptr : compat::MakeString(f->mFace->PostScriptName());
}

CFStringRef CTFontCopyFullName(CTFontRef font) {
    const CTCompatFont* f = compat::FontOf(font);
    return f == nullptr ? nullptr : compat::MakeString(f->mFace->DisplayName());
}

CGFloat CTFontGetSize(CTFontRef font) {
    const CTCompatFont* f = compat::FontOf(font);
    return f == nullptr ? 0 : f->mSize;
}

CGFloat CTFontGetAscent(CTFontRef font) {
    const CTCompatFont* f = compat::FontOf(font);
    return f == nullptr ? 0 : f->Scaled(f->mFace->Ascender());
}

CGFloat CTFontGetDescent(CTFontRef font) {
    const CTCompatFont* f = compat::FontOf(font);
    return f == nullptr ? 0 : f->Scaled(f->mFace->Descender());
}

CGFloat CTFontGetLeading(CTFontRef font) {
    const CTCompatFont* f = compat::FontOf(font);
    return f == nullptr ? 0 : f->Scaled(f->mFace->LineGap());
}

unsigned CTFontGetUnitsPerEm(CTFontRef font) {
    const CTCompatFont* f = compat::FontOf(font);
    return f == nullptr ? 0 : f->mFace->UnitsPerEm();
}

bool CTFontGetGlyphsForCharacters(CTFontRef font, const UniChar* characters, CGGlyph* glyphs,
                                  CFIndex count) {
    const CTCompatFont* f = compat::FontOf(font);
    if (f == nullptr || characters == nullptr || glyphs == nullptr || count < 0) return false;
    bool all = true;
    CFIndex i = 0;
    // A surrogate pair fills its first slot with the glyph and its second with 0, keeping glyphs
    // aligned with the UTF-16 units. Every slot is written even when some glyph is 0; a count of 0
    // returns true.
    while (i < count) {
        CFIndex first = i;
        CGGlyph g = f->mFace->GlyphOf(compat::NextCodePoint(characters, count, i));
        glyphs[first] = g;
        if (i - first == 2) glyphs[first + 1] = 0;
        all = all && g != 0;
    }
    return all;
}

double CTFontGetAdvancesForGlyphs(CTFontRef font, int, const CGGlyph* glyphs, CGSize* advances,
                                  CFIndex count) {
    const CTCompatFont* f = compat::FontOf(font);
    if (f == nullptr || glyphs == nullptr || count < 0) return 0;
    // The orientation is ignored and every advance is horizontal. The total is summed even when
    // advances is null.
    double total = 0;
    for (CFIndex i = 0; i < count; ++i) {
        CGFloat a = f->Scaled(f->mFace->AdvanceOf(glyphs[i]));
        if (advances != nullptr) advances[i] = CGSizeMake(a, 0);
        total += a;
    }
    return total;
}

// The four AppKit facts over the face table.
CTFontRef AppKitBridgeCreateFontWithName(CFStringRef name, CGFloat size) {
    return CTFontCreateWithName(name, size, nullptr);
}

CTFontRef AppKitBridgeCreateLabelFont(CGFloat size) {
    // Null when the face table has no label face.
    const compat::FontFace* face = compat::FontFace::Label();
    return face == nullptr ? nullptr : new CTCompatFont(face, size > 0 ? size : 12);
}

} // extern "C"
