// Pop-up menus: the AppKit menu built from a menu model and the receiver of
// the chosen item.
#include "platform/mac/cocoa/IGraphicsNSMenu.h"

#include "framework/IPopupMenu.h"
#include "platform/mac/cocoa/IGraphicsMenuRcvr.h"
#include "tests/platform/mac/cocoa/CocoaTestSupport.h"

#include <gtest/gtest.h>

using namespace cocoatest;

namespace {

using MenuTest = AppKitTest;

TEST_F(MenuTest, ItemsFollowTheModel) {
    IPopupMenu sub;
    sub.AddItem("inner");
    IPopupMenu menu;
    menu.SetPrefix(2);
    menu.AddItem("plain");
    menu.AddItem("checked", -1, IPopupMenuItem::kChecked);
    menu.AddSeparator();
    menu.AddItem("off", -1, IPopupMenuItem::kDisabled);
    menu.AddItem("title", -1, IPopupMenuItem::kIndented);
    menu.AddItem("more", &sub);

    IGraphicsMenuRcvr_vStemvolta_au* receiver = [[[IGraphicsMenuRcvr_vStemvolta_au alloc]
        initWithFrame:NSMakeRect(0, 0, 10, 10)] autorelease];
    IGraphicsNSMenu_vStemvolta_au* built = [IGraphicsNSMenu_vStemvolta_au alloc];
    built = [[built initWithIPopupMenuAndReciever:&menu:receiver] autorelease];
    ASSERT_EQ([built numberOfItems], 6);
    EXPECT_EQ([built AssociatedIPopupMenu], &menu);
    EXPECT_STREQ([[built title] UTF8String], "");
    EXPECT_FALSE([built autoenablesItems]);

    NSMenuItem* plain = [built itemAtIndex:0];
    EXPECT_STREQ([[plain title] UTF8String], "01: plain");
    EXPECT_TRUE(sel_isEqual([plain action], @selector(OnMenuSelection:)));
    EXPECT_EQ([plain target], receiver);
    EXPECT_EQ([plain state], NSOffState);
    EXPECT_TRUE([plain isEnabled]);
    EXPECT_EQ([[built itemAtIndex:1] state], NSOnState);
    EXPECT_TRUE([[built itemAtIndex:2] isSeparatorItem]);
    EXPECT_FALSE([[built itemAtIndex:3] isEnabled]);
    EXPECT_EQ([[built itemAtIndex:4] indentationLevel], 1);
    EXPECT_EQ([[built itemAtIndex:0] indentationLevel], 0);

    NSMenuItem* more = [built itemAtIndex:5];
    EXPECT_STREQ([[more title] UTF8String], "06: more");
    EXPECT_FALSE(sel_isEqual([more action], @selector(OnMenuSelection:)));
    IGraphicsNSMenu_vStemvolta_au* nested = (IGraphicsNSMenu_vStemvolta_au*)[more submenu];
    ASSERT_TRUE([nested isKindOfClass:[IGraphicsNSMenu_vStemvolta_au class]]);
    NSMenuItem* inner = [nested itemAtIndex:0];
    EXPECT_EQ([nested AssociatedIPopupMenu], &sub);
    EXPECT_STREQ([[inner title] UTF8String], "inner");
    EXPECT_EQ([inner target], receiver);

    // The receiver keeps what the user chose.
    EXPECT_EQ([receiver MenuItem], nil);
    [receiver OnMenuSelection:inner];
    EXPECT_EQ([receiver MenuItem], inner);
}

} // namespace
