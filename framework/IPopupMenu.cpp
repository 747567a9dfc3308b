/*
 * Each item is heap-allocated and owned by mItems. The text-based AddItem overloads create items
 * with nothrow new and go through AddNewItem, so a failed allocation or a failed insert returns
 * null and leaks nothing. Lookups by index treat an out-of-range index as no item.
 */
#include "framework/IPopupMenu.h"

#include "framework/Trace.h"

#include <cstdio>
#include <new>

IPopupMenu::~IPopupMenu() {
    mItems.Empty(true);
}

IPopupMenuItem* IPopupMenu::AddItem(IPopupMenuItem* item, int index) {
    FW_TRACE();
    if (!item) return nullptr;
    return index == -1 ? mItems.Add(item) : mItems.Insert(index, item);
}

IPopupMenuItem* IPopupMenu::AddNewItem(IPopupMenuItem* item, int index) {
    if (!item) return nullptr;
    // AddItem gives null when the list cannot store the item. The caller never saw this item, so
    // it is deleted here.
    if (AddItem(item, index)) return item;
    delete item;
    return nullptr;
}

IPopupMenuItem* IPopupMenu::AddItem(const char* text, int index, int flags) {
    FW_TRACE();
    return AddNewItem(new (std::nothrow) IPopupMenuItem(text, flags), index);
}

IPopupMenuItem* IPopupMenu::AddItem(const char* text, int index, IPopupMenu* submenu) {
    FW_TRACE();
    return AddNewItem(new (std::nothrow) IPopupMenuItem(text, submenu), index);
}

IPopupMenuItem* IPopupMenu::AddSeparator(int index) {
    FW_TRACE();
    return AddItem("", index, IPopupMenuItem::kSeparator);
}

void IPopupMenu::SetPrefix(int style) {
    FW_TRACE();
    if (style >= 0 && style <= kMaxPrefix) mPrefix = style;
}

const char* IPopupMenu::GetItemText(int i) const {
    const IPopupMenuItem* item = mItems.Get(i);
    return item ? item->GetText() : "";
}

void IPopupMenu::FormatItemText(int i, char* out, size_t outSize) const {
    if (!out || outSize == 0) return;
    const IPopupMenuItem* item = mItems.Get(i);
    if (!item) {
        out[0] = '\0';
        return;
    }
    // Indexed by numbering style - 1.
    static const char* const kFormats[kMaxPrefix] = {"%1d: %s", "%02d: %s", "%03d: %s"};
    // Style 0 shows the bare text. Styles 1 to 3 index kFormats at mPrefix - 1, so style 2 with i
    // = 4 gives "05: text". SetPrefix keeps mPrefix within 0 to kMaxPrefix, which keeps that index
    // in range.
    if (mPrefix == 0)
        std::snprintf(out, outSize, "%s", item->GetText());
    else
        std::snprintf(out, outSize, kFormats[mPrefix - 1], i + 1, item->GetText());
}

bool IPopupMenu::CheckItem(int i, bool checked) {
    FW_TRACE();
    IPopupMenuItem* item = mItems.Get(i);
    if (!item) return false;
    item->SetChecked(checked);
    return true;
}

void IPopupMenu::CheckItemAlone(int i) {
    FW_TRACE();
    // An out-of-range i leaves every item unchecked.
    for (int k = 0; k < GetNItems(); ++k) mItems.Get(k)->SetChecked(k == i);
}

bool IPopupMenu::IsItemChecked(int i) const {
    const IPopupMenuItem* item = mItems.Get(i);
    return item && item->GetChecked();
}
