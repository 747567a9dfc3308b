#include "platform/mac/cocoa/CarbonWindowRef.h"

#include <cstdint>

@implementation NSWindow (CarbonWindowRef_vStemvolta_au)

- (id)initWithWindowRef_vStemvolta_au:(void*)windowRef {
    // The receiver was never initialised: it goes without taking part.
    NSDeallocateObject(self);
    if (!windowRef) return nil;
    NSArray* windows = [NSApp windows];
    for (NSUInteger i = 0; i < [windows count]; ++i) {
        NSWindow* window = [windows objectAtIndex:i];
        if (reinterpret_cast<void*>(static_cast<intptr_t>([window windowNumber])) == windowRef)
            return [window retain];
    }
    return nil;
}

@end

NSWindow* WrapCarbonWindowRef(void* windowRef) {
    return [[NSWindow alloc] initWithWindowRef_vStemvolta_au:windowRef];
}
