#pragma once
// Platform-neutral pop-up menu: an ordered list of owned items, an optional
// numbering prefix and the index of the item the user picked. The graphics
// context builds one, the platform layer shows it natively and writes the
// chosen index back.
// [main thread] adding items allocates.
#include "framework/IPopupMenuItem.h"
#include "framework/KIT_PtrList.h"

#include <cstddef>

class IPopupMenu {
public:
    // Numbering styles for SetPrefix: none, "1: ", "01: ", "001: ".
    static constexpr int kMaxPrefix = 3;

    IPopupMenu() = default;
    // Deletes every item, last to first (submenus are not owned).
    ~IPopupMenu();
    IPopupMenu(const IPopupMenu&) = delete;
    IPopupMenu& operator=(const IPopupMenu&) = delete;

    // Index -1 appends; any other index inserts there, clamped into
    // [0, GetNItems()]. On success the menu owns the item and returns it;
    // null when it could not be stored (then the caller keeps item). Null
    // item gives null.
    IPopupMenuItem* AddItem(IPopupMenuItem* item, int index = -1);
    // A new item with that text and flags (null when it could not be stored).
    IPopupMenuItem* AddItem(const char* text, int index = -1, int flags = IPopupMenuItem::kNoFlags);
    // A new item with that text and submenu (not owned), flags 0.
    IPopupMenuItem* AddItem(const char* text, int index, IPopupMenu* submenu);
    IPopupMenuItem* AddItem(const char* text, IPopupMenu* submenu) {
        return AddItem(text, -1, submenu);
    }
    // A new item with empty text and the separator flag.
    IPopupMenuItem* AddSeparator(int index = -1);

    // Numbering style 0 to kMaxPrefix; any other value keeps the old style.
    void SetPrefix(int style);
    int GetPrefix() const { return mPrefix; }

    int GetNItems() const { return mItems.GetSize(); }
    // Null when i is out of range.
    IPopupMenuItem* GetItem(int i) const { return mItems.Get(i); }
    // The item's text; "" when it is empty or i is out of range.
    const char* GetItemText(int i) const;
    // Item i's text as the menu shows it, after its numbering prefix (item
    // i is number i + 1), into out (outSize bytes with the NUL, cut to fit);
    // "" when i is out of range. Nothing when out is null or outSize is 0.
    void FormatItemText(int i, char* out, size_t outSize) const;

    // Sets or clears item i's checked flag; false when there is no item i.
    bool CheckItem(int i, bool checked);
    // Item i checked, every other item unchecked.
    void CheckItemAlone(int i);
    // False when there is no item i.
    bool IsItemChecked(int i) const;

    // -1 until the platform menu reports the picked item.
    int GetChosenItemIdx() const { return mChosenItemIdx; }
    void SetChosenItemIdx(int i) { mChosenItemIdx = i; }

    // A flag the menu stores for its maker (false at construction); neither
    // the menu nor the platform layer reads it.
    bool GetFlag() const { return mFlag; }
    void SetFlag(bool flag) { mFlag = flag; }

private:
    // Stores a new item; deletes it and returns null when it cannot be stored.
    IPopupMenuItem* AddNewItem(IPopupMenuItem* item, int index);

    int mPrefix = 0;
    int mChosenItemIdx = -1;
    bool mFlag = false;
    KIT_PtrList<IPopupMenuItem> mItems;
};
