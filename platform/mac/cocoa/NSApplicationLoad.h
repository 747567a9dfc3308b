#pragma once
// Makes AppKit usable from code that a host loaded (a plug-in): the shared
// application exists afterwards. This platform's AppKit lacks the call, so
// it is ours. Both calls below put back every signal disposition that
// GNUstep's set-up changes (it installs handlers of its own, e.g. for SIGINT
// and SIGTERM, and ignores SIGPIPE), while a change the host makes meanwhile
// on another thread stays (SignalDispositions).
#import <AppKit/AppKit.h>

// [main thread] YES when the shared application exists afterwards (made here
// or by the host). NO when no X display can be reached: then nothing of
// AppKit was started and a later call, with a display, tries again. NO for
// good once AppKit's own set-up has failed in this process. Without a window
// manager on the display, AppKit is told to draw its windows' frames itself
// (a registered default, which a user's or host's own setting overrides), so
// that it does not report on the standard error that it cannot measure them.
extern "C" BOOL NSApplicationLoad(void);

// [main thread] Why the last NSApplicationLoad answered NO, as a phrase
// for a message (e.g. no X display answers at ":7"); "" after a YES.
const char* NSApplicationLoadFailure();

// [any thread] Foundation's one-time set-up, for code that is about to send
// its first Objective-C message in a host's process. Later calls do nothing.
void FoundationLoad();
