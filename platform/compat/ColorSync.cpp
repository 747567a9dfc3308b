/*
 * Hands out system profile handles while a process-wide switch, initially on, allows it. Each
 * successful call allocates a new object, and CMCloseProfile releases it.
 */
#include "platform/compat/CFRuntime.h"

#include <ColorSync/ColorSync.h>

#include <atomic>

namespace {

std::atomic<bool> gProfileAvailable{true};

} // namespace

// The display's system profile; each CMGetSystemProfile opens a new handle.
struct CMCompatProfile : compat::CFObject {
    CMCompatProfile() : CFObject(compat::kTypeColorSyncProfile, false) {}
};

extern "C" {

OSErr CMGetSystemProfile(CMProfileRef* prof) {
    if (prof == nullptr) return -50;
    if (!gProfileAvailable.load()) {
        *prof = nullptr;
        return -43;
    }
    *prof = new CMCompatProfile;
    return 0;
}

OSErr CMCloseProfile(CMProfileRef prof) {
    compat::ReleaseIfAny(prof);
    return 0;
}

void CMCompatSetSystemProfileAvailable(bool available) {
    gProfileAvailable.store(available);
}

} // extern "C"
