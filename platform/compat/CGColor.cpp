/*
 * Implements CGColor as a reference-counted object holding red, green, blue and alpha. Creation
 * accepts only a colour space that reports three components and reads four values from the caller,
 * clamping each to 0..1. Each getter first looks the reference up through a typed check and
 * returns 0 or null when it is not a colour. Retain and release go through the runtime's shared
 * helpers.
 */
#include "platform/compat/CFRuntime.h"

#include <CoreGraphics/CGColor.h>

#include <algorithm>

// Red, green, blue and alpha, each 0..1.
struct CGCompatColor : compat::CFObject {
    // Clamping maps 1.2 to 1 and -0.1 to 0. A NaN also ends as 0, because the max with 0 keeps the
    // 0.
    explicit CGCompatColor(const CGFloat* c) : CFObject(compat::kTypeColor, false) {
        for (int i = 0; i < 4; ++i)
            mComponents[i] = std::min<CGFloat>(1, std::max<CGFloat>(0, c[i]));
    }
    bool Equal(const CFObject& other) const override {
        // The comparison is made after clamping, so colours created from 1.5 and from 1.0 compare
        // equal.
        return std::equal(mComponents, mComponents + 4,
                          static_cast<const CGCompatColor&>(other).mComponents);
    }
    CGFloat mComponents[4];
};

namespace {

const CGCompatColor* AsColor(CGColorRef c) {
    return compat::Checked<CGCompatColor>(c, compat::kTypeColor);
}

} // namespace

extern "C" {

CFTypeID CGColorGetTypeID(void) {
    return compat::kTypeColor;
}

CGColorRef CGColorCreate(CGColorSpaceRef space, const CGFloat* components) {
    // The components array must hold four values: three for the RGB space plus alpha.
    if (CGColorSpaceGetNumberOfComponents(space) != 3 || components == nullptr) return nullptr;
    return new CGCompatColor(components);
}

size_t CGColorGetNumberOfComponents(CGColorRef color) {
    // Four for any colour: the space's three plus alpha.
    return AsColor(color) == nullptr ? 0 : 4;
}

const CGFloat* CGColorGetComponents(CGColorRef color) {
    const CGCompatColor* c = AsColor(color);
    // Points into the colour object, so it stays valid only while the colour is alive.
    return c == nullptr ? nullptr : c->mComponents;
}

CGFloat CGColorGetAlpha(CGColorRef color) {
    const CGCompatColor* c = AsColor(color);
    return c == nullptr ? 0 : c->mComponents[3];
}

CGColorRef CGColorRetain(CGColorRef color) {
    CFRetain(color);
    return color;
}

void CGColorRelease(CGColorRef color) {
    compat::ReleaseIfAny(color);
}

} // extern "C"
