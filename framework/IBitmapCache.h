#pragma once
// The process-wide picture cache: every loaded picture under its resource id
// (-1 for scaled, cropped and retained copies), shared by all plug-in
// instances of the process and deleted at EmptyAll, which the graphics
// context runs at exit. Each lookup, insertion and removal holds the cache's
// own recursive mutex.
#include "framework/KIT_Mutex.h"
#include "framework/KIT_PtrList.h"

class RAS_IBitmap;

class IBitmapCache {
public:
    // [any thread] The one cache, created on first use.
    static IBitmapCache& Get();

    // [any thread] found is set when id has an entry (its bitmap may be null:
    // a failed load is remembered); the entry's bitmap, null when absent.
    RAS_IBitmap* Find(int id, bool* found);
    // [any thread] may allocate. Takes ownership of bitmap (null allowed).
    // False when the entry could not be stored; then the bitmap is deleted.
    bool Add(int id, RAS_IBitmap* bitmap);
    // [any thread] Removes the first entry holding bitmap and deletes the
    // bitmap; nothing when it is not cached.
    void Remove(RAS_IBitmap* bitmap);
    // [any thread] Deletes every bitmap, then the entries.
    void EmptyAll();
    int Size();
    // Held by a caller that looks up and adds as one step.
    KIT_Mutex* GetMutex() { return &mMutex; }

    IBitmapCache(const IBitmapCache&) = delete;
    IBitmapCache& operator=(const IBitmapCache&) = delete;

private:
    IBitmapCache() = default;

    struct Entry {
        int mId;
        RAS_IBitmap* mBitmap; // owned
    };

    KIT_Mutex mMutex;
    KIT_PtrList<Entry> mEntries;
};
