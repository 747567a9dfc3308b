#include "platform/mac/cocoa/IGraphicsNSMenu.h"

#include "framework/IPopupMenu.h"
#include "platform/mac/cocoa/IGraphicsMenuRcvr.h"

// [main thread] every method.
@implementation IGraphicsNSMenu_vStemvolta_au

- (id)initWithIPopupMenuAndReciever:(IPopupMenu*)menu:(IGraphicsMenuRcvr_vStemvolta_au*)receiver {
    self = [super initWithTitle:@""];
    if (!self) return nil;
    mIPopupMenu = menu;
    [self setAutoenablesItems:NO];
    const int n = menu ? menu->GetNItems() : 0;
    for (int i = 0; i < n; ++i) {
        IPopupMenuItem* item = menu->GetItem(i);
        char text[512];
        menu->FormatItemText(i, text, sizeof text);
        NSString* title = [NSString stringWithUTF8String:text];
        if (!title) title = @"";
        if (item->GetSubmenu()) {
            NSMenuItem* entry = [self addItemWithTitle:title action:(SEL)0 keyEquivalent:@""];
            IPopupMenu* model = item->GetSubmenu();
            IGraphicsNSMenu_vStemvolta_au* sub = [IGraphicsNSMenu_vStemvolta_au alloc];
            sub = [sub initWithIPopupMenuAndReciever:model:receiver];
            [self setSubmenu:sub forItem:entry];
            [sub release];
        } else if (item->GetIsSeparator()) {
            [self addItem:[NSMenuItem separatorItem]];
        } else {
            NSMenuItem* entry = [self addItemWithTitle:title
                                                action:@selector(OnMenuSelection:)
                                         keyEquivalent:@""];
            [entry setTarget:receiver];
            if (item->GetIndented()) [entry setIndentationLevel:1];
            if (item->GetChecked()) [entry setState:NSOnState];
            [entry setEnabled:item->GetEnabled()];
        }
    }
    return self;
}

- (IPopupMenu*)AssociatedIPopupMenu {
    return mIPopupMenu;
}

@end
