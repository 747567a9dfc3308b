/*
 * Caches fonts keyed by size, orientation, style and face name in a single process-wide cache.
 * Lookups hold the cache mutex. Each entry owns its font, which the entry's destructor deletes.
 */
#include "framework/IFontCache.h"

#include "framework/Trace.h"
#include "raster/RAS_IFont.h"

#include <cstring>
#include <new>

IFontCacheEntry::~IFontCacheEntry() {
    delete mFont;
}

IFontCache& IFontCache::Get() {
    FW_TRACE();
    // Never destroyed, like the bitmap cache: emptied at exit instead.
    static IFontCache* cache = new IFontCache();
    return *cache;
}

RAS_IFont* IFontCache::Find(int size, int orientation, int style, const char* name) {
    FW_TRACE();
    if (!name) return nullptr;
    KIT_Mutex::ScopedLock lock(&mMutex);
    for (int i = 0; i < mEntries.GetSize(); ++i) {
        const IFontCacheEntry* entry = mEntries.Get(i);
        // The name is compared over at most kNameSize - 1 bytes, matching the cut copy that Add
        // stores. The first matching entry is returned.
        if (entry->mSize == size && entry->mOrientation == orientation && entry->mStyle == style &&
            std::strncmp(entry->mName, name, IFontCacheEntry::kNameSize - 1) == 0)
            return entry->mFont;
    }
    return nullptr;
}

bool IFontCache::Add(int size, int orientation, int style, const char* name, RAS_IFont* font) {
    FW_TRACE();
    // The empty braces zero the name, so the strncpy below always leaves a terminating NUL, and a
    // null name stays empty.
    IFontCacheEntry* entry = new (std::nothrow) IFontCacheEntry{size, orientation, style, {}, font};
    if (!entry) {
        delete font;
        return false;
    }
    if (name) std::strncpy(entry->mName, name, IFontCacheEntry::kNameSize - 1);
    return AddEntry(entry);
}
