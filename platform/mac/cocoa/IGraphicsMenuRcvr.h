#pragma once
// The pop-up menu's target: the view a context menu pops up for, which
// keeps the item the user chose.
#import <AppKit/AppKit.h>

@interface IGraphicsMenuRcvr_vStemvolta_au : NSView {
    NSMenuItem* nsMenuItem; // the chosen item (not retained: its menu keeps it), nil until then
}
// The action of every item: remembers the sender.
- (void)OnMenuSelection:(NSMenuItem*)sender;
- (NSMenuItem*)MenuItem;
@end
