#pragma once
// RGB colour spaces. The stand-in does no colour matching: every space is
// three-component RGB and colours are stored as given.
#include <CoreGraphics/CGGeometry.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CGCompatColorSpace* CGColorSpaceRef;

CFTypeID CGColorSpaceGetTypeID(void);
// A new device RGB space.
CGColorSpaceRef CGColorSpaceCreateDeviceRGB(void);
// A new space of a platform colour profile (a ColorSync profile reference);
// null when the profile is null.
CGColorSpaceRef CGColorSpaceCreateWithPlatformColorSpace(const void* platformColorSpace);
size_t CGColorSpaceGetNumberOfComponents(CGColorSpaceRef space);
// Null-safe CFRetain / CFRelease.
CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space);
void CGColorSpaceRelease(CGColorSpaceRef space);

#ifdef __cplusplus
}
#endif
