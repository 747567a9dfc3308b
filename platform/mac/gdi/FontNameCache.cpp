/*
 * Keeps a process-wide map from font face name to CFString. The entries stay sorted by strcmp, so
 * LowerBound's binary search gives both the lookup position and the insertion point that keeps the
 * order.
 */
#include "platform/mac/gdi/FontNameCache.h"

#include "platform/mac/gdi/GdiLock.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

FontNameCache& FontNameCache::Instance() {
    // The cache is allocated and never deleted, so no exit-time destructor runs on it.
    static FontNameCache* cache = new FontNameCache;
    return *cache;
}

std::vector<FontNameCache::Entry>::iterator FontNameCache::LowerBound(const char* key) {
    return std::lower_bound(
        entries_.begin(), entries_.end(), key,
        [](const Entry& e, const char* k) { return std::strcmp(e.key, k) < 0; });
}

CFStringRef FontNameCache::CopyValue(const char* key) {
    if (key == nullptr) return nullptr;
    GdiLock lock(mutex_);
    auto it = LowerBound(key);
    if (it == entries_.end() || std::strcmp(it->key, key) != 0) return nullptr;
    // The value is retained under the lock, so a concurrent Insert or Clear cannot release it
    // before the caller owns it.
    CFRetain(it->value);
    return it->value;
}

void FontNameCache::Insert(const char* key, CFStringRef value) {
    if (key == nullptr || value == nullptr) return;
    // If strdup fails, the new value's retain is released again and the entry is dropped.
    CFRetain(value);
    CFStringRef old = nullptr;
    {
        GdiLock lock(mutex_);
        auto it = LowerBound(key);
        if (it != entries_.end() && std::strcmp(it->key, key) == 0) {
            old = it->value;
            it->value = value;
        } else {
            char* copy = strdup(key);
            if (copy == nullptr) {
                old = value;
            } else {
                entries_.insert(it, Entry{copy, value});
            }
        }
    }
    // CFRelease runs after the lock is released.
    if (old != nullptr) CFRelease(old);
}

void FontNameCache::Clear() {
    std::vector<Entry> old;
    {
        GdiLock lock(mutex_);
        // The entries are swapped out under the lock, and the keys and values are freed outside
        // it.
        old.swap(entries_);
    }
    for (const Entry& e : old) {
        std::free(e.key);
        CFRelease(e.value);
    }
}

size_t FontNameCache::Size() {
    GdiLock lock(mutex_);
    return entries_.size();
}
