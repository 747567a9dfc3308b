#include "platform/mac/cocoa/CustomCocoaWindow.h"

@implementation CustomCocoaWindow_vStemvolta_au

// [main thread]
- (BOOL)canBecomeKeyWindow {
    return YES;
}

@end
