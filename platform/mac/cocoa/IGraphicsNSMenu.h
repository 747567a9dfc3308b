#pragma once
// An AppKit menu built from a pop-up menu model (IPopupMenu), nested menus
// included, every item aimed at one receiver.
#import <AppKit/AppKit.h>

class IPopupMenu;
@class IGraphicsMenuRcvr_vStemvolta_au;

@interface IGraphicsNSMenu_vStemvolta_au : NSMenu {
    IPopupMenu* mIPopupMenu; // the model (not owned)
}
// Items numbered from 1 carry the model's numbering prefix; an item with a
// submenu gets a nested menu and no action; separators stay separators;
// every other item calls the receiver's OnMenuSelection:, indented when
// flagged so, checked when checked, enabled unless disabled.
- (id)initWithIPopupMenuAndReciever:(IPopupMenu*)menu:(IGraphicsMenuRcvr_vStemvolta_au*)receiver;
- (IPopupMenu*)AssociatedIPopupMenu;
@end
