/*
 * Tests the popup menu's item list: insertion by index, separators, submenu items and lookups out
 * of range. It also covers numbered text prefixes, check rules, failed allocation and the stored
 * flag. Items are compared through Texts(), which reads every item's text in order.
 */
#include "framework/IPopupMenu.h"

#include "toolkit/KIT_Alloc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reads each item's text by index so a whole menu can be compared with one list.
std::vector<std::string> Texts(const IPopupMenu& menu) {
    std::vector<std::string> texts;
    for (int i = 0; i < menu.GetNItems(); ++i) texts.push_back(menu.GetItemText(i));
    return texts;
}

TEST(IPopupMenu, AddsAndInsertsItems) {
    IPopupMenu menu;
    // A new menu has no chosen item, shown as -1.
    EXPECT_EQ(menu.GetChosenItemIdx(), -1);
    menu.AddItem("b");
    menu.AddItem("c", -1, IPopupMenuItem::kDisabled);
    // Index 0 inserts in front, and the item pointer it returns is the stored one.
    IPopupMenuItem* first = menu.AddItem("a", 0, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(menu.GetItem(0), first);
    IPopupMenuItem* separator = menu.AddSeparator(-1);
    ASSERT_NE(separator, nullptr);
    menu.AddItem("end", 99);   // clamped to the end
    menu.AddItem("start", -5); // only -1 appends; other negatives clamp to 0
    // Traced: b; b c; a b c; a b c and a separator; "end" appended; "start" in front. A
    // separator's text is empty.
    EXPECT_EQ(Texts(menu), (std::vector<std::string>{"start", "a", "b", "c", "", "end"}));
    EXPECT_EQ(separator->GetFlags(), IPopupMenuItem::kSeparator);
    EXPECT_TRUE(separator->GetIsSeparator());
    // Item 3 is "c", added with kDisabled.
    EXPECT_FALSE(menu.GetItem(3)->GetEnabled());

    IPopupMenu submenu;
    // An item with a submenu is appended with no flags and keeps the submenu pointer.
    IPopupMenuItem* parent = menu.AddItem("more", &submenu);
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(menu.GetItem(menu.GetNItems() - 1), parent);
    EXPECT_EQ(parent->GetSubmenu(), &submenu);
    EXPECT_EQ(parent->GetFlags(), 0);
    IPopupMenuItem* inner = menu.AddItem("inner", 0, &submenu);
    EXPECT_EQ(menu.GetItem(0), inner);

    // Lookups out of range give null, and item text out of range gives an empty string. Adding a
    // null item gives null, and an item made with null text reads as empty.
    EXPECT_EQ(menu.GetItem(-1), nullptr);
    EXPECT_EQ(menu.GetItem(menu.GetNItems()), nullptr);
    EXPECT_STREQ(menu.GetItemText(menu.GetNItems()), "");
    EXPECT_EQ(menu.AddItem(static_cast<IPopupMenuItem*>(nullptr)), nullptr);
    EXPECT_STREQ(IPopupMenuItem(nullptr, 0).GetText(), "");

    menu.SetChosenItemIdx(2);
    EXPECT_EQ(menu.GetChosenItemIdx(), 2);
}

TEST(IPopupMenu, PrefixNumbersItemsAndIgnoresUnknownStyles) {
    IPopupMenu menu;
    for (const char* text : {"a", "b", "c"}) menu.AddItem(text);
    for (int i = 0; i < 9; ++i) menu.AddItem("x");
    struct Case {
        int style; // passed to SetPrefix
        int expectedStyle;
        int item;
        const char* shown;
    } cases[] = {
        {0, 0, 2, "c"},      {2, 2, 2, "03: c"},  {4, 2, 2, "03: c"}, {-1, 2, 0, "01: a"},
        {1, 1, 11, "12: x"}, {3, 3, 0, "001: a"}, {1, 1, 12, ""},
    };
    // The number is index + 1. Style 0 adds none, 1 adds it as it is, and 2 and 3 pad it to that
    // many digits. Styles 4 and -1 keep the style already set, which is 2 here. Item 12 is past
    // the last item and formats as empty.
    for (const Case& c : cases) {
        menu.SetPrefix(c.style);
        EXPECT_EQ(menu.GetPrefix(), c.expectedStyle) << c.style;
        char shown[32];
        menu.FormatItemText(c.item, shown, sizeof shown);
        EXPECT_STREQ(shown, c.shown);
    }
    // The item's own text is never numbered.
    EXPECT_STREQ(menu.GetItemText(0), "a");
    // With style 1 still set, "1: a" needs five bytes, so four keep "1: " and the terminator.
    char cut[4];
    menu.FormatItemText(0, cut, sizeof cut);
    EXPECT_STREQ(cut, "1: ");
}

TEST(IPopupMenu, CheckRules) {
    IPopupMenu menu;
    menu.AddItem("a", -1, IPopupMenuItem::kChecked | IPopupMenuItem::kIndented);
    menu.AddItem("b", -1, IPopupMenuItem::kDisabled);
    menu.AddItem("c");
    menu.AddItem("d", -1, IPopupMenuItem::kChecked);

    // CheckItemAlone checks the given item and unchecks every other one.
    menu.CheckItemAlone(2);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(menu.IsItemChecked(i), i == 2) << i;
    // Other flags stay.
    EXPECT_TRUE(menu.GetItem(0)->GetIndented());
    EXPECT_FALSE(menu.GetItem(1)->GetEnabled());

    // CheckItem adds or removes only kChecked and returns true for an index in range.
    EXPECT_TRUE(menu.CheckItem(1, true));
    EXPECT_EQ(menu.GetItem(1)->GetFlags(), IPopupMenuItem::kDisabled | IPopupMenuItem::kChecked);
    EXPECT_TRUE(menu.CheckItem(1, false));
    EXPECT_EQ(menu.GetItem(1)->GetFlags(), IPopupMenuItem::kDisabled);
    // Indices out of range give false and change nothing.
    EXPECT_FALSE(menu.CheckItem(4, true));
    EXPECT_FALSE(menu.CheckItem(-1, true));
    EXPECT_FALSE(menu.IsItemChecked(4));

    menu.CheckItemAlone(-1); // no such item: nothing stays checked
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(menu.IsItemChecked(i));
}

// Hooks that fail every allocation, so the menu cannot grow its storage while they are set.
void* FailingMalloc(size_t) {
    return nullptr;
}
void* FailingRealloc(void*, size_t) {
    return nullptr;
}

TEST(IPopupMenu, ReportsAnItemItCannotStore) {
    IPopupMenu menu;
    IPopupMenuItem own("mine", 0);
    KIT_SetAllocHooks({FailingMalloc, FailingRealloc, nullptr});
    IPopupMenuItem* added = menu.AddItem("a");
    IPopupMenuItem* separator = menu.AddSeparator();
    IPopupMenuItem* passed = menu.AddItem(&own, 0);
    // Reset at once so the checks below, and the later AddItem, allocate normally.
    KIT_ResetAllocHooks();
    // The new items were deleted again (ASan's leak check sees any that was
    // not), and the caller's item stays the caller's.
    EXPECT_EQ(added, nullptr);
    EXPECT_EQ(separator, nullptr);
    EXPECT_EQ(passed, nullptr);
    // The failures left no entries behind, and adding works again once allocation does.
    EXPECT_EQ(menu.GetNItems(), 0);
    EXPECT_NE(menu.AddItem("a"), nullptr);
    EXPECT_EQ(menu.GetNItems(), 1);
}

// The stored flag: false at first, kept as set whatever happens to the items.
TEST(IPopupMenu, StoresItsFlag) {
    IPopupMenu menu;
    EXPECT_FALSE(menu.GetFlag());
    menu.SetFlag(true);
    menu.AddItem("a");
    menu.AddSeparator(0);
    menu.CheckItemAlone(1);
    menu.SetChosenItemIdx(1);
    EXPECT_TRUE(menu.GetFlag());
    menu.SetFlag(false);
    EXPECT_FALSE(menu.GetFlag());
}

} // namespace
