#pragma once
// The common part of the process-wide picture and font caches: a list of
// owned entries (each entry deletes what it holds) under the cache's own
// recursive mutex, held for each lookup, insertion and removal.
#include "framework/KIT_Mutex.h"
#include "framework/KIT_PtrList.h"

template <typename Entry> class IResourceCache {
public:
    IResourceCache() = default;
    IResourceCache(const IResourceCache&) = delete;
    IResourceCache& operator=(const IResourceCache&) = delete;

    // [any thread] Deletes every entry and what it holds, last first.
    void EmptyAll() {
        KIT_Mutex::ScopedLock lock(&mMutex);
        mEntries.Empty(true);
    }
    // [any thread]
    int Size() {
        KIT_Mutex::ScopedLock lock(&mMutex);
        return mEntries.GetSize();
    }
    // Held by a caller that looks up and adds as one step.
    KIT_Mutex* GetMutex() { return &mMutex; }

protected:
    // [any thread] may allocate. Stores entry (null: nothing); false when it
    // could not be stored, and then the entry is deleted with what it holds.
    bool AddEntry(Entry* entry) {
        KIT_Mutex::ScopedLock lock(&mMutex);
        if (entry && mEntries.Add(entry)) return true;
        delete entry;
        return false;
    }

    KIT_Mutex mMutex;
    KIT_PtrList<Entry> mEntries;
};
