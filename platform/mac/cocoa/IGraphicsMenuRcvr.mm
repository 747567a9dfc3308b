#include "platform/mac/cocoa/IGraphicsMenuRcvr.h"

// [main thread] every method.
@implementation IGraphicsMenuRcvr_vStemvolta_au

- (void)OnMenuSelection:(NSMenuItem*)sender {
    nsMenuItem = sender;
}

- (NSMenuItem*)MenuItem {
    return nsMenuItem;
}

@end
