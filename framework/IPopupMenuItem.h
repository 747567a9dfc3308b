#pragma once
// One entry of a pop-up menu: its text, an optional submenu and flags.
// [main thread] editing the text allocates.
#include "toolkit/KIT_String.h"

class IPopupMenu;

class IPopupMenuItem {
public:
    // Flag bits.
    enum EFlags {
        kNoFlags = 0,
        kDisabled = 1,  // shown greyed, cannot be picked
        kIndented = 2,  // shown one level in
        kChecked = 4,   // shown with a check mark
        kSeparator = 8, // a separator line; the text is not shown
    };

    // Null text counts as "". The submenu is not owned: its owner keeps it
    // alive while this item is shown.
    IPopupMenuItem(const char* text, int flags) : mText(text ? text : ""), mFlags(flags) {}
    IPopupMenuItem(const char* text, IPopupMenu* submenu)
        : mText(text ? text : ""), mSubmenu(submenu) {}
    IPopupMenuItem(const IPopupMenuItem&) = delete;
    IPopupMenuItem& operator=(const IPopupMenuItem&) = delete;

    // Never null.
    const char* GetText() const { return mText.Get(); }
    void SetText(const char* text) { mText.Set(text ? text : ""); }
    IPopupMenu* GetSubmenu() const { return mSubmenu; }
    int GetFlags() const { return mFlags; }
    bool GetEnabled() const { return !(mFlags & kDisabled); }
    bool GetChecked() const { return (mFlags & kChecked) != 0; }
    bool GetIndented() const { return (mFlags & kIndented) != 0; }
    bool GetIsSeparator() const { return (mFlags & kSeparator) != 0; }

    void SetChecked(bool checked) { mFlags = checked ? (mFlags | kChecked) : (mFlags & ~kChecked); }

private:
    KIT_String mText;
    IPopupMenu* mSubmenu = nullptr;
    int mFlags = kNoFlags;
};
