#pragma once
// Makes AppKit usable from code that a host loaded (a plug-in): the shared
// application exists afterwards. This platform's AppKit lacks the call, so
// it is ours. [main thread] Always YES; calling it again changes nothing.
#import <AppKit/AppKit.h>

extern "C" BOOL NSApplicationLoad(void);
