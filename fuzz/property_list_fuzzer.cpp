// The property-list reader that opens a bundle's "Info-gnustep.plist", on
// any file: it must not read outside the input, crash, leak or release a
// null object, and the dictionary it gives holds string keys and string or
// number values only, which the bundle and component lookups then read the
// way they do (identifier comparison, four-character codes, version, name).
#include "fuzz/FuzzSupport.h"
#include "platform/compat/CFRuntime.h"
#include "platform/compat/PropertyList.h"

#include <CoreFoundation/CoreFoundation.h>

#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const long nullReleases = compat::NullReleaseCount();
    const int fd = fuzzsupport::MemoryFile(data, size);
    if (fd < 0) return 0;
    CFMutableDictionaryRef info = compat::ReadPropertyList("/proc/self/fd/" + std::to_string(fd));
    close(fd);
    fuzzsupport::Check(info != nullptr);
    const CFIndex count = CFDictionaryGetCount(info);
    std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
    if (count > 0) CFDictionaryGetKeysAndValues(info, keys.data(), values.data());
    for (CFIndex i = 0; i < count; ++i) {
        fuzzsupport::Check(keys[i] && CFGetTypeID(keys[i]) == CFStringGetTypeID());
        fuzzsupport::Check(CFDictionaryGetValue(info, keys[i]) == values[i]);
        const CFTypeID type = values[i] ? CFGetTypeID(values[i]) : 0;
        if (type == CFStringGetTypeID()) {
            char code[5], name[256];
            CFStringGetCString(static_cast<CFStringRef>(values[i]), code, sizeof code,
                               kCFStringEncodingASCII);
            CFStringGetCString(static_cast<CFStringRef>(values[i]), name, sizeof name,
                               kCFStringEncodingUTF8);
            // The identifier lookup compares with a string of its own.
            CFStringRef copy = CFStringCreateCopy(nullptr, static_cast<CFStringRef>(values[i]));
            fuzzsupport::Check(CFEqual(values[i], copy) && CFHash(values[i]) == CFHash(copy));
            CFRelease(copy);
        } else {
            fuzzsupport::Check(type == CFNumberGetTypeID());
            SInt32 version = 0;
            double real = 0.0;
            CFNumberGetValue(static_cast<CFNumberRef>(values[i]), kCFNumberSInt32Type, &version);
            CFNumberGetValue(static_cast<CFNumberRef>(values[i]), kCFNumberDoubleType, &real);
        }
    }
    CFRelease(info);
    fuzzsupport::Check(compat::NullReleaseCount() == nullReleases);
    return 0;
}
