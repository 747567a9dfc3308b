#include "platform/mac/cocoa/NSApplicationLoad.h"

#include "platform/mac/cocoa/BrokenPipeShield.h"
#include "platform/mac/cocoa/SignalDispositions.h"
#include "platform/mac/cocoa/XDisplayProbe.h"

#include <cstdio>
#include <cstdlib>

namespace {

// How far the shared application's set-up went in this process.
enum class AppKitState { kUntried, kLoaded, kFailed };
AppKitState gAppKit = AppKitState::kUntried;
// What the last NO was about.
char gFailure[192] = "";

// Without a window manager nothing tells AppKit how wide window frames are:
// it would print one line per window style while it starts. Drawing the
// frames itself, it measures nothing.
void DrawOwnWindowFrames() {
    [[NSUserDefaults standardUserDefaults]
        registerDefaults:[NSDictionary dictionaryWithObject:@"NO"
                                                     forKey:@"GSX11HandlesWindowDecorations"]];
}

} // namespace

// [main thread]
extern "C" BOOL NSApplicationLoad(void) {
    gFailure[0] = '\0';
    if (gAppKit == AppKitState::kUntried && NSApp)
        gAppKit = AppKitState::kLoaded; // the host made it
    if (gAppKit == AppKitState::kFailed)
        std::snprintf(gFailure, sizeof gFailure,
                      "AppKit could not be started on the X display earlier in this process");
    if (gAppKit != AppKitState::kUntried) return gAppKit == AppKitState::kLoaded ? YES : NO;
    const char* name = std::getenv("DISPLAY");
    const XDisplayProbe::Answer display = XDisplayProbe::Probe();
    if (!display.reachable) {
        if (!name || !*name)
            std::snprintf(gFailure, sizeof gFailure, "no X display is set (DISPLAY)");
        else
            std::snprintf(gFailure, sizeof gFailure, "no X display answers at \"%s\"", name);
        return NO;
    }
    SignalDispositions hostSignals;
    // The start reaches GNUstep's servers with the host's SIGPIPE in place
    // when Foundation started earlier.
    BrokenPipeShield shield;
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    if (!display.windowManager) DrawOwnWindowFrames();
    // GNUstep raises when its window server cannot be set up. Only a C++
    // catch-all takes its exceptions safely in this runtime.
    try {
        [NSApplication sharedApplication];
        gAppKit = AppKitState::kLoaded;
    } catch (...) {
        gAppKit = AppKitState::kFailed;
        std::snprintf(gFailure, sizeof gFailure,
                      "AppKit could not be started on the X display \"%s\"", name);
    }
    [pool release];
    return gAppKit == AppKitState::kLoaded ? YES : NO;
}

const char* NSApplicationLoadFailure() {
    return gFailure;
}

// [any thread]
void FoundationLoad() {
    // The first message to a Foundation class sets Foundation up.
    static const bool loaded = [] {
        SignalDispositions hostSignals;
        [NSObject class];
        return true;
    }();
    (void)loaded;
}
