/*
 * Implements CGColorSpace objects that are all RGB with three components. The only stored
 * difference is whether a space came from a platform colour space, and that changes nothing but
 * its description. The count of three is what CGColorCreate and CGBitmapContextCreate check before
 * they accept a space.
 */
#include "platform/compat/CFRuntime.h"

#include <CoreGraphics/CGColorSpace.h>

// Every space of the stand-in is RGB; the flag only tells a profile's space
// from the device space in descriptions.
struct CGCompatColorSpace : compat::CFObject {
    explicit CGCompatColorSpace(bool fromProfile)
        : CFObject(compat::kTypeColorSpace, false), mFromProfile(fromProfile) {}
    std::string Describe() const override {
        return mFromProfile ? "<CGColorSpace display RGB>" : "<CGColorSpace RGB>";
    }
    const bool mFromProfile;
};

extern "C" {

CFTypeID CGColorSpaceGetTypeID(void) {
    return compat::kTypeColorSpace;
}

CGColorSpaceRef CGColorSpaceCreateDeviceRGB(void) {
    return new CGCompatColorSpace(false);
}

CGColorSpaceRef CGColorSpaceCreateWithPlatformColorSpace(const void* platformColorSpace) {
    // Any non-null platform pointer gives a space, and its contents are never read.
    return platformColorSpace == nullptr ? nullptr : new CGCompatColorSpace(true);
}

size_t CGColorSpaceGetNumberOfComponents(CGColorSpaceRef space) {
    // Returns 0 for a reference that is not a colour space, which makes colour and bitmap-context
    // creation refuse it.
    return compat::Checked<CGCompatColorSpace>(space, compat::kTypeColorSpace) == nullptr ? 0 : 3;
}

CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space) {
    CFRetain(space);
    return space;
}

void CGColorSpaceRelease(CGColorSpaceRef space) {
    compat::ReleaseIfAny(space);
}

} // extern "C"
