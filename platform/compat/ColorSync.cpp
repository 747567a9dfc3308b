#include "platform/compat/CFRuntime.h"

#include <ColorSync/ColorSync.h>

// The display's system profile; each CMGetSystemProfile opens a new handle.
struct CMCompatProfile : compat::CFObject {
    CMCompatProfile() : CFObject(compat::kTypeColorSyncProfile, false) {}
};

extern "C" {

OSErr CMGetSystemProfile(CMProfileRef* prof)
{
    if (prof == nullptr)
        return -50;
    *prof = new CMCompatProfile;
    return 0;
}

OSErr CMCloseProfile(CMProfileRef prof)
{
    compat::ReleaseIfAny(prof);
    return 0;
}

} // extern "C"
