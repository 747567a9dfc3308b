#include "framework/IBitmapCache.h"

#include "framework/Trace.h"
#include "raster/RAS_IBitmap.h"

#include <new>

IBitmapCacheEntry::~IBitmapCacheEntry() {
    delete mBitmap;
}

IBitmapCache& IBitmapCache::Get() {
    FW_TRACE();
    // Never destroyed, so it outlives every static destructor that might
    // still release a picture; the graphics context empties it at exit
    // before the drawing layer frees its pools (IGraphics::PrepDraw).
    static IBitmapCache* cache = new IBitmapCache();
    return *cache;
}

RAS_IBitmap* IBitmapCache::Find(int id, bool* found) {
    FW_TRACE();
    KIT_Mutex::ScopedLock lock(&mMutex);
    for (int i = 0; i < mEntries.GetSize(); ++i) {
        const IBitmapCacheEntry* entry = mEntries.Get(i);
        if (entry->mId != id) continue;
        if (found) *found = true;
        return entry->mBitmap;
    }
    if (found) *found = false;
    return nullptr;
}

bool IBitmapCache::Add(int id, RAS_IBitmap* bitmap) {
    FW_TRACE();
    IBitmapCacheEntry* entry = new (std::nothrow) IBitmapCacheEntry{id, bitmap};
    if (!entry) delete bitmap;
    return AddEntry(entry);
}

void IBitmapCache::Remove(RAS_IBitmap* bitmap) {
    FW_TRACE();
    if (!bitmap) return;
    KIT_Mutex::ScopedLock lock(&mMutex);
    for (int i = 0; i < mEntries.GetSize(); ++i) {
        if (mEntries.Get(i)->mBitmap != bitmap) continue;
        mEntries.Delete(i, true);
        return;
    }
}
