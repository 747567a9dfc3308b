#include "framework/IBitmapCache.h"

#include "framework/Trace.h"
#include "raster/RAS_IBitmap.h"

#include <new>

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
        const Entry* entry = mEntries.Get(i);
        if (entry->mId != id) continue;
        if (found) *found = true;
        return entry->mBitmap;
    }
    if (found) *found = false;
    return nullptr;
}

bool IBitmapCache::Add(int id, RAS_IBitmap* bitmap) {
    FW_TRACE();
    KIT_Mutex::ScopedLock lock(&mMutex);
    Entry* entry = new (std::nothrow) Entry{id, bitmap};
    if (entry && mEntries.Add(entry)) return true;
    delete entry;
    delete bitmap;
    return false;
}

void IBitmapCache::Remove(RAS_IBitmap* bitmap) {
    FW_TRACE();
    if (!bitmap) return;
    KIT_Mutex::ScopedLock lock(&mMutex);
    for (int i = 0; i < mEntries.GetSize(); ++i) {
        Entry* entry = mEntries.Get(i);
        if (entry->mBitmap != bitmap) continue;
        mEntries.Delete(i, false);
        delete entry->mBitmap;
        delete entry;
        return;
    }
}

void IBitmapCache::EmptyAll() {
    FW_TRACE();
    KIT_Mutex::ScopedLock lock(&mMutex);
    for (int i = mEntries.GetSize() - 1; i >= 0; --i) {
        delete mEntries.Get(i)->mBitmap;
        mEntries.Get(i)->mBitmap = nullptr;
    }
    mEntries.Empty(true);
}

int IBitmapCache::Size() {
    FW_TRACE();
    KIT_Mutex::ScopedLock lock(&mMutex);
    return mEntries.GetSize();
}
