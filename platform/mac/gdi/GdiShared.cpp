/*
 * Helpers shared by the drawing layer: a display colour space and a system version, each computed
 * once through a function-local static, plus colour and string conversion built on them. The
 * cleanup function empties the record pools and the font-name cache.
 */
#include "platform/mac/gdi/Gdi.h"

#include "platform/mac/gdi/FontNameCache.h"
#include "platform/mac/gdi/GdiPools.h"

#include <AppKitBridge/AppKitBridge.h>
#include <ColorSync/ColorSync.h>
#include <CoreServices/CoreServices.h>

namespace {

CGColorSpaceRef CreateDisplayColorSpace() {
    CGColorSpaceRef space = nullptr;
    if (GdiSystemVersion() >= 0x1070) {
        CMProfileRef profile = nullptr;
        if (CMGetSystemProfile(&profile) == 0 && profile != nullptr) {
            space = CGColorSpaceCreateWithPlatformColorSpace(profile);
            CMCloseProfile(profile);
        }
    }
    // If the version is below 0x1070, or the profile lookup or conversion fails, the device RGB
    // space is used instead.
    return space != nullptr ? space : CGColorSpaceCreateDeviceRGB();
}

int ComputeSystemVersion() {
    // At or above 1266 the result is fixed at 0x10A0 and Gestalt is not asked.
    if (AppKitBridgeAppKitVersionNumber() >= 1266) return 0x10A0;
    SInt32 version = 0x1040;
    Gestalt(gestaltSystemVersion, &version);
    return version;
}

} // namespace

CGColorSpaceRef GdiDisplayColorSpace() {
    // Created on the first call and never released; every colour from GdiMakeColor is made in this
    // one space.
    static CGColorSpaceRef space = CreateDisplayColorSpace();
    return space;
}

int GdiSystemVersion() {
    static const int version = ComputeSystemVersion();
    return version;
}

CGColorRef GdiMakeColor(uint32_t colour, CGFloat alpha) {
    // colour holds red in bits 16-23, green in bits 8-15 and blue in bits 0-7; for example,
    // 0x00FF8000 gives 1.0, about 0.502 and 0.0.
    CGFloat components[4] = {((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                             (colour & 0xFF) / 255.0, alpha};
    return CGColorCreate(GdiDisplayColorSpace(), components);
}

CFStringRef GdiCFStringFromUTF8(const char* text) {
    CFStringRef s = CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
    // Bytes that are not valid UTF-8 make the first call fail. The ASCII retry may still return
    // null, and GdiDrawText checks for that.
    return s != nullptr
               ? s
               : CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingASCII);
}

void GdiFreePools() {
    GdiPools::FreeAll();
    FontNameCache::Instance().Clear();
}
