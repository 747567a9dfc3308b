#pragma once
// Colour profiles: the stand-in has one, the display's system profile.
#include <CoreFoundation/CFBase.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CMCompatProfile* CMProfileRef;

// [any thread] 0 and a profile the caller closes with CMCloseProfile;
// -50 (paramErr) when prof is null; -43 (fnfErr, *prof null) while the
// stand-in is told there is no profile.
OSErr CMGetSystemProfile(CMProfileRef* prof);
OSErr CMCloseProfile(CMProfileRef prof);

// [any thread] For tests: whether the display has a system profile (true
// until told otherwise).
void CMCompatSetSystemProfileAvailable(bool available);

#ifdef __cplusplus
}
#endif
