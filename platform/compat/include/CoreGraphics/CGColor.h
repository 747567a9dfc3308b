#pragma once
// Colours: the components of a colour space plus alpha, each 0 to 1.
#include <CoreGraphics/CGColorSpace.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CGCompatColor* CGColorRef;

CFTypeID CGColorGetTypeID(void);
// A new colour of the space's components followed by alpha (4 values for
// RGB), each clamped to 0..1; null when space or components is null.
CGColorRef CGColorCreate(CGColorSpaceRef space, const CGFloat* components);
size_t CGColorGetNumberOfComponents(CGColorRef color);
// The components including alpha (valid while the colour lives); null for null.
const CGFloat* CGColorGetComponents(CGColorRef color);
CGFloat CGColorGetAlpha(CGColorRef color);
CGColorRef CGColorRetain(CGColorRef color);
void CGColorRelease(CGColorRef color);

#ifdef __cplusplus
}
#endif
