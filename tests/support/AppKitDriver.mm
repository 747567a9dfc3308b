#include "tests/support/AppKitDriver.h"

#import <AppKit/AppKit.h>

#include "raster/RAS_LoadPNG.h"
#include "tests/support/ForkTied.h"
#include "tests/support/TempFolder.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

void PumpEvents(double seconds) {
    NSDate* end = [NSDate dateWithTimeIntervalSinceNow:seconds];
    for (;;) {
        NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
        NSEvent* event = [NSApp nextEventMatchingMask:NSAnyEventMask
                                            untilDate:end
                                               inMode:NSDefaultRunLoopMode
                                              dequeue:YES];
        if (event) [NSApp sendEvent:event];
        const bool done = [end timeIntervalSinceNow] <= 0;
        [pool release];
        if (done) break;
    }
}

void QueueMouse(NSWindow* window, unsigned long type, int x, int y, int h, int clicks,
                unsigned long flags) {
    // The view maps window points back to pixels with the platform's
    // offsets of 2 and 3 pixels.
    const NSPoint location = NSMakePoint(x + 2.5, h - y - 3 + 0.5);
    NSEvent* event = [NSEvent mouseEventWithType:static_cast<NSEventType>(type)
                                        location:location
                                   modifierFlags:flags
                                       timestamp:[[NSProcessInfo processInfo] systemUptime]
                                    windowNumber:[window windowNumber]
                                         context:nil
                                     eventNumber:0
                                      clickCount:clicks
                                        pressure:1.0];
    [NSApp postEvent:event atStart:NO];
}

void PostMouse(NSWindow* window, unsigned long type, int x, int y, int h, int clicks,
               unsigned long flags) {
    QueueMouse(window, type, x, y, h, clicks, flags);
    PumpEvents(0.02);
}

NSWindow* MakeTopLeftWindow(int w, int h) {
    const NSRect screen = [[NSScreen mainScreen] frame];
    NSWindow* window =
        [[NSWindow alloc] initWithContentRect:NSMakeRect(0, screen.size.height - h, w, h)
                                    styleMask:NSBorderlessWindowMask
                                      backing:NSBackingStoreBuffered
                                        defer:NO];
    [window setReleasedWhenClosed:NO];
    [window makeKeyAndOrderFront:nil];
    return window;
}

std::unique_ptr<RAS_IBitmap> ScreenPixels(int w, int h) {
    TempFolder folder("screen-pixels");
    if (!folder.Ok()) return nullptr;
    const std::string shot = folder.Path("shot.png");
    char crop[64];
    std::snprintf(crop, sizeof crop, "%dx%d+0+0", w, h);
    const pid_t pid = ForkTied(SIGKILL);
    if (pid < 0) return nullptr;
    if (pid == 0) {
        execlp("import", "import", "-silent", "-window", "root", "-crop", crop, shot.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return nullptr;
    return std::unique_ptr<RAS_IBitmap>(RAS_LoadPNG(shot.c_str(), nullptr));
}

} // namespace testsupport
