#pragma once
// System facts by selector. The stand-in answers 'sysv' (the system version
// as 0xMMmm BCD-style, 0x1099 for 10.10 and later) and nothing else.
#include <CoreFoundation/CFBase.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { gestaltSystemVersion = 0x73797376 /* 'sysv' */, gestaltUndefSelectorErr = -5551 };

// [any thread] 0 and *response set for a known selector; gestaltUndefSelectorErr
// (response untouched) otherwise or when response is null.
OSErr Gestalt(OSType selector, SInt32* response);

// [any thread] For tests: the version 'sysv' answers from now on; 0 leaves
// 'sysv' unset (Gestalt then fails as for an unknown selector).
void GestaltCompatSetSystemVersion(SInt32 version);

#ifdef __cplusplus
}
#endif
