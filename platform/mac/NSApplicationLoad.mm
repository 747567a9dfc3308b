#include "platform/mac/NSApplicationLoad.h"

// [main thread]
extern "C" BOOL NSApplicationLoad(void)
{
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    [NSApplication sharedApplication];
    [pool release];
    return YES;
}
