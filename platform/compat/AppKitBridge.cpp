#include <AppKitBridge/AppKitBridge.h>

// The stand-in reports the AppKit and Foundation of macOS 10.10.
extern "C" double AppKitBridgeAppKitVersionNumber(void) {
    return 1343;
}

extern "C" double AppKitBridgeFoundationVersionNumber(void) {
    return 1151.16;
}
