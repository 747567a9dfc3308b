#pragma once
// The Carbon window bridge's wrapper on this platform. AppKit wraps a Carbon
// host window (a WindowRef) in an NSWindow with initWithWindowRef:, which
// GNUstep declares but cannot do (it crashes in its backend, and its
// windowRef raises). There are no Carbon windows here: a host's window
// reference is the window number of one of the application's windows (as
// a pointer-sized value), and wrapping it gives that window back. The suffix keeps the method apart
// from AppKit's and from other plug-ins' in the same host.
#import <AppKit/AppKit.h>

@interface NSWindow (CarbonWindowRef_vStemvolta_au)
// [main thread] Consumes the receiver (fresh from alloc, not initialised)
// and returns the application's window whose number is windowRef, with
// one more reference that the caller owns (closing it with
// releasedWhenClosed set gives it back); nil, with nothing retained, when
// windowRef is null or no window has that number.
- (id)initWithWindowRef_vStemvolta_au:(void*)windowRef;
@end

// [main thread] [[NSWindow alloc] initWithWindowRef_vStemvolta_au:windowRef]:
// the wrapper, owned by the caller, or nil. (Calling through this function
// also links the category into whatever uses it.)
NSWindow* WrapCarbonWindowRef(void* windowRef);
