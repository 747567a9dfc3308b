/*
 * Answers only the system-version selector, from an atomic value any thread may replace; other
 * selectors, a null response or version 0 get gestaltUndefSelectorErr.
 */
#include <CoreServices/Gestalt.h>

#include <atomic>

namespace {

std::atomic<SInt32> gSystemVersion{0x1099};

} // namespace

extern "C" OSErr Gestalt(OSType selector, SInt32* response) {
    const SInt32 version = gSystemVersion.load();
    if (selector != gestaltSystemVersion || response == nullptr || version == 0)
        return gestaltUndefSelectorErr;
    *response = version;
    return 0;
}

extern "C" void GestaltCompatSetSystemVersion(SInt32 version) {
    gSystemVersion.store(version);
}
