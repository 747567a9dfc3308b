#pragma once
// Face name -> PostScript name, so that a face is resolved once. Keys are
// copied C strings kept sorted by strcmp (binary search); values are
// retained CFStrings. Guarded by its own plain mutex.
#include <CoreFoundation/CoreFoundation.h>

#include <pthread.h>

#include <cstddef>
#include <vector>

class FontNameCache {
public:
    // [any thread] The process-wide cache; never destroyed (emptied by GdiFreePools).
    static FontNameCache& Instance();

    // [any thread] The value of key, retained for the caller; null on a miss.
    CFStringRef CopyValue(const char* key);
    // [any thread] Stores value (retained) under a copy of key; an existing
    // key releases its old value. Ignored for a null key or value.
    void Insert(const char* key, CFStringRef value);
    // [any thread] Frees the keys and releases the values.
    void Clear();
    size_t Size();

    FontNameCache() = default;
    FontNameCache(const FontNameCache&) = delete;
    FontNameCache& operator=(const FontNameCache&) = delete;

private:
    struct Entry {
        char* key;
        CFStringRef value;
    };
    // First entry whose key is not below key.
    std::vector<Entry>::iterator LowerBound(const char* key);

    pthread_mutex_t mutex_ = PTHREAD_MUTEX_INITIALIZER;
    std::vector<Entry> entries_;
};
