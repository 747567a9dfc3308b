#pragma once
// The font behind CTFontRef: a face of the face table at a size in points.
#include "platform/compat/FontFace.h"

#include <CoreText/CTFont.h>

struct CTCompatFont : compat::CFObject {
    CTCompatFont(const compat::FontFace* face, CGFloat size);
    bool Equal(const CFObject& other) const override;
    std::string Describe() const override;
    // Font units to points at this size.
    CGFloat Scaled(int units) const;

    const compat::FontFace* const mFace;
    const CGFloat mSize;
};

namespace compat {

const CTCompatFont* FontOf(CTFontRef font);
// The code point at units[i] (a surrogate pair as one), advancing i past it.
uint32_t NextCodePoint(const UniChar* units, CFIndex count, CFIndex& i);

} // namespace compat
