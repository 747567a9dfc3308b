#pragma once
// Colour profiles: the stand-in has one, the display's system profile.
#include <CoreFoundation/CFBase.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CMCompatProfile* CMProfileRef;

// [any thread] 0 and a profile the caller closes with CMCloseProfile;
// -50 (paramErr) when prof is null.
OSErr CMGetSystemProfile(CMProfileRef* prof);
OSErr CMCloseProfile(CMProfileRef prof);

#ifdef __cplusplus
}
#endif
