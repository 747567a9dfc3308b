#include "platform/mac/CustomCocoaWindow.h"

@implementation CustomCocoaWindow_vStemvolta_au

// [main thread]
- (BOOL)canBecomeKeyWindow
{
    return YES;
}

@end
