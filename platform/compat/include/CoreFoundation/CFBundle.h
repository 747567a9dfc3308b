#pragma once
// Bundles: a folder "<name>.<extension>/" holding "Resources/Info-gnustep.plist"
// (an XML property list whose top-level dictionary of strings, integers and
// booleans is the bundle's info dictionary) and its resources flat in
// "Resources/". Bundles opened with CFBundleCreate stay known by identifier
// for the rest of the process.
#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFDictionary.h>
#include <CoreFoundation/CFURL.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CFCompatBundle* CFBundleRef;

CFTypeID CFBundleGetTypeID(void);
// The bundle at the URL's folder (retained: release it when done); null
// when it is not a folder. A bundle already open for that folder is
// returned again. A missing or unreadable property list gives an empty info
// dictionary.
CFBundleRef CFBundleCreate(CFAllocatorRef allocator, CFURLRef bundleURL);
// The bundle of the running program: the folder of its executable, or the
// bundle set with CFCompatSetMainBundle. Not retained; never null.
CFBundleRef CFBundleGetMainBundle(void);
// A host that loads a program's code from a bundle names that bundle main.
void CFCompatSetMainBundle(CFBundleRef bundle);
// An open bundle whose "CFBundleIdentifier" equals identifier; not retained;
// null when there is none.
CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef identifier);
// The info dictionary's "CFBundleIdentifier" (not retained), null when the
// bundle has none.
CFStringRef CFBundleGetIdentifier(CFBundleRef bundle);
CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle);
// The value of key in the info dictionary (not retained), or null.
CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key);
// A new URL of the bundle's folder.
CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
// A new URL of "Resources/<name>.<type>" (type may be null or "") when that
// file exists; subDirName is looked in below Resources. Null otherwise.
CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName,
                                 CFStringRef resourceType, CFStringRef subDirName);

#ifdef __cplusplus
}
#endif
