#pragma once
// The process-wide picture cache: every loaded picture under its resource id
// (-1 for scaled, cropped and retained copies), shared by all plug-in
// instances of the process and deleted at EmptyAll, which the graphics
// context runs at exit.
#include "framework/IResourceCache.h"

class RAS_IBitmap;

struct IBitmapCacheEntry {
    int mId;
    RAS_IBitmap* mBitmap; // owned
    ~IBitmapCacheEntry();
};

class IBitmapCache : public IResourceCache<IBitmapCacheEntry> {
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

private:
    IBitmapCache() = default;
};
