#include "tools/host/AUHostEditor.h"

#import <AppKit/AppKit.h>

#include "tools/host/AUHostReplay.h"
#include "tools/host/CFText.h"
#include "tools/host/ToolSignals.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// What a host asks of a view factory.
@protocol AUHostViewFactory
- (NSView*)uiViewForAudioUnit:(AudioUnit)audioUnit withSize:(NSSize)preferredSize;
@end

void AUHostEditor::Pump(double seconds) {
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

void AUHostEditor::PostMouse(NSWindow* window, unsigned long type, int x, int y, int h, int clicks,
                             unsigned long flags) {
    QueueMouse(window, type, x, y, h, clicks, flags);
    Pump(0.02);
}

void AUHostEditor::QueueMouse(NSWindow* window, unsigned long type, int x, int y, int h, int clicks,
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

NSWindow* AUHostEditor::MakeWindow(int w, int h) {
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

bool AUHostEditor::Screenshot(const std::string& path, int w, int h) {
    char crop[64];
    std::snprintf(crop, sizeof crop, "%dx%d+0+0", w, h);
    const char* target = path.c_str();
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // Ends with auhost (its time limit, a signal): it writes into the
        // target's folder.
        ToolSignals::EndWithParent(parent, SIGKILL);
        // PNG whatever the path's name (a temporary's has no extension), on
        // standard output opened here: given the path, import would put a
        // new file in place of a FIFO or a device.
        const int fd = open(target, O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(127);
        execlp("import", "import", "-silent", "-window", "root", "-crop", crop, "png:-",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {

// The host's application. Its one window is borderless: AppKit draws window
// frames itself instead of measuring a window manager's, which it reports
// on the standard error where there is none (a registered default: the
// user's own setting wins). False when AppKit cannot reach the display.
bool StartApplication() {
    [[NSUserDefaults standardUserDefaults]
        registerDefaults:[NSDictionary dictionaryWithObject:@"NO"
                                                     forKey:@"GSX11HandlesWindowDecorations"]];
    // GNUstep raises when it finds no window server; this runtime's
    // exceptions are taken safely only by a C++ catch-all.
    try {
        [NSApplication sharedApplication];
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

bool AUHostEditor::Run(AudioUnit unit, const std::vector<Gesture>& gestures,
                       const std::string& screenshot, std::string* error) {
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    if (!StartApplication()) {
        const char* display = std::getenv("DISPLAY");
        *error = std::string("no display can be opened at \"") + (display ? display : "") + "\"";
        [pool release];
        return false;
    }
    AudioUnitCocoaViewInfo info = {};
    UInt32 size = sizeof info;
    const OSStatus status = AudioUnitGetProperty(unit, kAudioUnitProperty_CocoaUI,
                                                 kAudioUnitScope_Global, 0, &info, &size);
    if (status != noErr) {
        *error = "the component describes no Cocoa view (status " + std::to_string(status) + ")";
        [pool release];
        return false;
    }
    const std::string className = cftext::Utf8(info.mCocoaAUViewClass[0]);
    if (info.mCocoaAUViewClass[0]) CFRelease(info.mCocoaAUViewClass[0]);
    if (info.mCocoaAUViewBundleLocation) CFRelease(info.mCocoaAUViewBundleLocation);
    Class factoryClass = NSClassFromString([NSString stringWithUTF8String:className.c_str()]);
    if (!factoryClass) {
        *error = "the view factory class \"" + className + "\" is not loaded";
        [pool release];
        return false;
    }
    NSObject<AUHostViewFactory>* factory = [[factoryClass alloc] init];
    NSView* view = [factory uiViewForAudioUnit:unit withSize:NSMakeSize(0, 0)];
    if (!view) {
        *error = "the view factory gives no view";
        [factory release];
        [pool release];
        return false;
    }
    const NSRect frame = [view frame];
    const int w = static_cast<int>(frame.size.width), h = static_cast<int>(frame.size.height);
    NSWindow* window = MakeWindow(w, h);
    [[window contentView] addSubview:view];
    Pump(0.3);
    for (const Gesture& g : gestures) {
        // The whole gesture is queued before its press is handled: a control
        // that tracks the mouse in a loop of its own, inside the press's
        // sendEvent, finds the moves and the release already waiting.
        const int steps = AUHostReplay::DragSteps(g);
        QueueMouse(window, NSLeftMouseDown, g.x, g.y, h);
        for (int i = 1; i <= steps; ++i)
            QueueMouse(window, NSLeftMouseDragged, g.x + g.dx * i / steps, g.y + g.dy * i / steps,
                       h);
        QueueMouse(window, NSLeftMouseUp, g.x + g.dx, g.y + g.dy, h);
        Pump(AUHostReplay::PauseSeconds(g));
    }
    // The timer redraws what the gestures changed.
    Pump(0.3);
    [view display];
    [window flushWindow];
    Pump(0.2);
    const bool shot = Screenshot(screenshot, w, h);
    [view removeFromSuperview];
    [window close];
    [window release];
    [factory release];
    [pool release];
    if (!shot) *error = screenshot + ": the screenshot cannot be taken (ImageMagick's import)";
    return shot;
}
