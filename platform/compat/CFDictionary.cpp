/*
 * Implements CFDictionary over CFCompatDictionary, which keeps entries in insertion order together
 * with an open-addressing slot index. Readers go through AsDictionary and mutators through
 * AsMutable. A null or wrong-typed reference makes reads give 0, null or false, and an immutable
 * one makes changes do nothing. Keys and values are retained, released, compared, hashed and
 * described only through the callback structs copied at creation. A null callback means pointer
 * identity, no ownership and a placeholder description. Lookups run HashOf, HomeSlot and SlotOf,
 * and Add, Remove and Reindex keep the index consistent with mEntries.
 */
#include "platform/compat/CFRuntime.h"

#include <CoreFoundation/CFDictionary.h>
#include <CoreFoundation/CFString.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace {

// This is the key retain callback of kCFCopyStringDictionaryKeyCallBacks. A string key is stored
// as a new copy owned by the dictionary, and any other key is retained.
const void* CopyStringKey(CFAllocatorRef allocator, const void* value) {
    if (CFGetTypeID(value) == CFStringGetTypeID())
        return CFStringCreateCopy(allocator, static_cast<CFStringRef>(value));
    return CFRetain(value);
}

} // namespace

extern "C" {
// The fields run version, retain, release, copyDescription, equal and hash. The value callbacks
// have no hash.
const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {
    0,     compat::RetainObject, compat::ReleaseObject, CFCopyDescription, compat::EqualObjects,
    CFHash};
const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks = {
    0, CopyStringKey, compat::ReleaseObject, CFCopyDescription, compat::EqualObjects, CFHash};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {
    0, compat::RetainObject, compat::ReleaseObject, CFCopyDescription, compat::EqualObjects};
}

// Pairs in insertion order with each key's hash, and an open-addressing
// index over them (linear probing, at most half full): a lookup compares the
// hash of a few slots, then the key callbacks' equality, so building a
// dictionary of n keys takes time in proportion to n.
struct CFCompatDictionary : compat::CFObject {
    // hash is cached, so lookups and Reindex never call the hash callback again for stored keys.
    struct Entry {
        CFHashCode hash;
        const void* key;
        const void* value;
    };

    CFCompatDictionary(CFAllocatorRef allocator, const CFDictionaryKeyCallBacks* keys,
                       const CFDictionaryValueCallBacks* values, bool isMutable, CFIndex capacity)
        : CFObject(compat::kTypeDictionary, false), mAllocator(allocator), mIsMutable(isMutable),
          mCapacity(capacity) {
        // A null callback struct leaves the all-null defaults below, so keys then compare and hash
        // by address and nothing is retained.
        if (keys != nullptr) mKeyCallBacks = *keys;
        if (values != nullptr) mValueCallBacks = *values;
    }
    ~CFCompatDictionary() override { Clear(); }

    CFHashCode HashOf(const void* key) const {
        // Without a hash callback, the key's address is its hash.
        return mKeyCallBacks.hash ? mKeyCallBacks.hash(key) : reinterpret_cast<uintptr_t>(key);
    }
    // The first slot to probe for hash: Fibonacci hashing spreads the
    // sequential hashes of numbers and the aligned ones of addresses.
    size_t HomeSlot(CFHashCode hash) const {
        // The top mSlotBits bits of the product pick the slot, so the result is always below
        // mSlots.size().
        return static_cast<size_t>((static_cast<uint64_t>(hash) * 0x9E3779B97F4A7C15ull) >>
                                   (64 - mSlotBits));
    }
    // The slot holding key's entry, or the empty slot where it would go;
    // mSlots must not be empty.
    size_t SlotOf(const void* key, CFHashCode hash) const {
        const size_t mask = mSlots.size() - 1;
        // Probing wraps with the mask. The loop ends because Add keeps at most half the slots
        // occupied, so an empty slot always exists.
        for (size_t slot = HomeSlot(hash);; slot = (slot + 1) & mask) {
            const uint32_t index = mSlots[slot];
            if (index == kEmpty) return slot;
            mProbes.fetch_add(1, std::memory_order_relaxed);
            const Entry& e = mEntries[index];
            // The cached hash is checked first, so the equal callback runs only on likely matches.
            if (e.hash == hash &&
                (mKeyCallBacks.equal ? mKeyCallBacks.equal(e.key, key) != 0 : e.key == key))
                return slot;
        }
    }
    Entry* Find(const void* key) {
        // This guards SlotOf, which needs a non-empty index, for a new or cleared dictionary.
        if (mEntries.empty()) return nullptr;
        const uint32_t index = mSlots[SlotOf(key, HashOf(key))];
        return index == kEmpty ? nullptr : &mEntries[index];
    }
    const Entry* Find(const void* key) const {
        return const_cast<CFCompatDictionary*>(this)->Find(key);
    }
    // Lays the index anew for the entries, with room for one more.
    void Reindex() {
        mSlotBits = 3;
        while ((size_t{1} << mSlotBits) < 2 * (mEntries.size() + 1)) ++mSlotBits;
        mSlots.assign(size_t{1} << mSlotBits, kEmpty);
        // Every index is placed anew because erasing shifts the entry positions.
        for (size_t i = 0; i < mEntries.size(); ++i)
            mSlots[SlotOf(mEntries[i].key, mEntries[i].hash)] = static_cast<uint32_t>(i);
    }

    const void* KeepKey(const void* k) const {
        // A retain callback may return a different pointer, such as a string copy, and that
        // pointer is what gets stored and later released.
        return mKeyCallBacks.retain ? mKeyCallBacks.retain(mAllocator, k) : k;
    }
    const void* KeepValue(const void* v) const {
        return mValueCallBacks.retain ? mValueCallBacks.retain(mAllocator, v) : v;
    }
    void DropKey(const void* k) const {
        if (mKeyCallBacks.release) mKeyCallBacks.release(mAllocator, k);
    }
    void DropValue(const void* v) const {
        if (mValueCallBacks.release) mValueCallBacks.release(mAllocator, v);
    }

    // key must not be present. Nothing is added past the count the index
    // can name (far beyond any memory).
    void Add(const void* key, const void* value) {
        if (mEntries.size() >= kEmpty - 1) return;
        const CFHashCode hash = HashOf(key);
        mEntries.push_back({hash, KeepKey(key), KeepValue(value)});
        // Grows once more than half full. The first Add, with no slots yet, builds 8 slots, and
        // the fifth entry then grows them to 16.
        if (2 * mEntries.size() > mSlots.size())
            Reindex();
        else
            mSlots[SlotOf(key, hash)] = static_cast<uint32_t>(mEntries.size() - 1);
    }
    // Removes e, keeping the others' order.
    void Remove(Entry* e) {
        // The entry is copied first because erase invalidates e. Keys and values are released only
        // after the index is rebuilt, so release callbacks see a consistent dictionary. Each
        // removal costs time in proportion to the count.
        const Entry old = *e;
        mEntries.erase(mEntries.begin() + (e - mEntries.data()));
        Reindex();
        DropKey(old.key);
        DropValue(old.value);
    }
    void Replace(Entry& e, const void* value) {
        const void* old = e.value;
        // The new value is retained before the old one is released, so setting an entry to the
        // value it already holds never frees it in between.
        e.value = KeepValue(value);
        DropValue(old);
    }
    bool Full() const {
        // Capacity 0 means unbounded. Otherwise new keys stop being added at the capacity.
        return mCapacity > 0 && static_cast<CFIndex>(mEntries.size()) >= mCapacity;
    }
    void Clear() {
        // The entries move out first, so the dictionary is already empty while the release
        // callbacks run.
        std::vector<Entry> old;
        old.swap(mEntries);
        mSlots.clear();
        for (const Entry& e : old) {
            DropKey(e.key);
            DropValue(e.value);
        }
    }

    bool Equal(const CFObject& other) const override {
        // The cast relies on CFEqual having matched the type ids. Keys are looked up with other's
        // callbacks, and values are compared with this dictionary's value equal callback, or by
        // address without one.
        const CFCompatDictionary& o = static_cast<const CFCompatDictionary&>(other);
        if (mEntries.size() != o.mEntries.size()) return false;
        for (const Entry& e : mEntries) {
            const Entry* f = o.Find(e.key);
            if (f == nullptr) return false;
            bool same = mValueCallBacks.equal ? mValueCallBacks.equal(e.value, f->value) != 0
                                              : e.value == f->value;
            if (!same) return false;
        }
        return true;
    }
    // Returns only the count, so dictionaries that Equal accepts always hash alike.
    CFHashCode Hash() const override { return mEntries.size(); }
    std::string Describe() const override {
        std::string text = "{\n";
        for (const Entry& e : mEntries) {
            // Descriptions are new strings, released below. A missing callback or a null result
            // prints a placeholder.
            CFStringRef k =
                mKeyCallBacks.copyDescription ? mKeyCallBacks.copyDescription(e.key) : nullptr;
            CFStringRef v = mValueCallBacks.copyDescription
                                ? mValueCallBacks.copyDescription(e.value)
                                : nullptr;
            text += "    " + (k ? compat::Utf8Of(k) : std::string("<key>")) + " = " +
                    (v ? compat::Utf8Of(v) : std::string("<value>")) + ";\n";
            if (k) CFRelease(k);
            if (v) CFRelease(v);
        }
        return text + "}";
    }

    CFAllocatorRef mAllocator;
    CFDictionaryKeyCallBacks mKeyCallBacks = {0, nullptr, nullptr, nullptr, nullptr, nullptr};
    CFDictionaryValueCallBacks mValueCallBacks = {0, nullptr, nullptr, nullptr, nullptr};
    const bool mIsMutable;
    const CFIndex mCapacity;
    std::vector<Entry> mEntries;
    // Entry indices by slot, kEmpty where none: empty while mEntries is,
    // else a power of two at least twice mEntries.size().
    static constexpr uint32_t kEmpty = UINT32_MAX;
    std::vector<uint32_t> mSlots;
    // This is log2 of mSlots.size() once an index exists, and HomeSlot shifts by it.
    int mSlotBits = 0;
    // Occupied slots compared by lookups so far (see DictionaryProbeCount).
    mutable std::atomic<long> mProbes{0};
};

namespace {

const CFCompatDictionary* AsDictionary(CFDictionaryRef d) {
    return compat::Checked<CFCompatDictionary>(d, compat::kTypeDictionary);
}

CFCompatDictionary* AsMutable(CFMutableDictionaryRef d) {
    CFCompatDictionary* dict =
        compat::CheckedMutable<CFCompatDictionary>(d, compat::kTypeDictionary);
    // Immutable dictionaries from CFDictionaryCreate come back null here, so every mutator ignores
    // them.
    return dict != nullptr && dict->mIsMutable ? dict : nullptr;
}

} // namespace

extern "C" {

CFTypeID CFDictionaryGetTypeID(void) {
    return compat::kTypeDictionary;
}

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef allocator, const void** keys, const void** values,
                                   CFIndex count, const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks) {
    // Null arrays are accepted only with count 0.
    if (count < 0 || ((keys == nullptr || values == nullptr) && count > 0)) return nullptr;
    CFCompatDictionary* d =
        new CFCompatDictionary(allocator, keyCallBacks, valueCallBacks, false, 0);
    // A repeated key keeps its first position and takes the later value. Keys {a, b, a} with
    // values {1, 2, 3} give a = 3 and b = 2.
    for (CFIndex i = 0; i < count; ++i) {
        CFCompatDictionary::Entry* e = d->Find(keys[i]);
        if (e != nullptr)
            d->Replace(*e, values[i]);
        else
            d->Add(keys[i], values[i]);
    }
    return d;
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks) {
    if (capacity < 0) return nullptr;
    return new CFCompatDictionary(allocator, keyCallBacks, valueCallBacks, true, capacity);
}

CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary) {
    const CFCompatDictionary* d = AsDictionary(dictionary);
    return d == nullptr ? 0 : static_cast<CFIndex>(d->mEntries.size());
}

const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key) {
    const void* value = nullptr;
    // An absent key and a key mapped to null both give null. CFDictionaryGetValueIfPresent tells
    // them apart.
    CFDictionaryGetValueIfPresent(dictionary, key, &value);
    return value;
}

Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef dictionary, const void* key,
                                      const void** value) {
    const CFCompatDictionary* d = AsDictionary(dictionary);
    const CFCompatDictionary::Entry* e = d == nullptr ? nullptr : d->Find(key);
    if (e == nullptr) return false;
    // value may be null when only presence matters, as in CFDictionaryContainsKey.
    if (value != nullptr) *value = e->value;
    return true;
}

Boolean CFDictionaryContainsKey(CFDictionaryRef dictionary, const void* key) {
    return CFDictionaryGetValueIfPresent(dictionary, key, nullptr);
}

void CFDictionaryGetKeysAndValues(CFDictionaryRef dictionary, const void** keys,
                                  const void** values) {
    const CFCompatDictionary* d = AsDictionary(dictionary);
    if (d == nullptr) return;
    // keys and values must each hold CFDictionaryGetCount slots. They are filled in insertion
    // order and nothing is retained.
    for (size_t i = 0; i < d->mEntries.size(); ++i) {
        if (keys != nullptr) keys[i] = d->mEntries[i].key;
        if (values != nullptr) values[i] = d->mEntries[i].value;
    }
}

void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value) {
    CFCompatDictionary* d = AsMutable(dictionary);
    if (d == nullptr) return;
    CFCompatDictionary::Entry* e = d->Find(key);
    // An existing key is always replaced. A new key is added only below capacity and is otherwise
    // ignored.
    if (e != nullptr)
        d->Replace(*e, value);
    else if (!d->Full())
        d->Add(key, value);
}

void CFDictionaryAddValue(CFMutableDictionaryRef dictionary, const void* key, const void* value) {
    CFCompatDictionary* d = AsMutable(dictionary);
    // Adds only keys not yet present and leaves an existing value as it is.
    if (d != nullptr && d->Find(key) == nullptr && !d->Full()) d->Add(key, value);
}

void CFDictionaryReplaceValue(CFMutableDictionaryRef dictionary, const void* key,
                              const void* value) {
    CFCompatDictionary* d = AsMutable(dictionary);
    CFCompatDictionary::Entry* e = d == nullptr ? nullptr : d->Find(key);
    // Changes only keys already present and never adds one.
    if (e != nullptr) d->Replace(*e, value);
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef dictionary, const void* key) {
    CFCompatDictionary* d = AsMutable(dictionary);
    CFCompatDictionary::Entry* e = d == nullptr ? nullptr : d->Find(key);
    if (e == nullptr) return;
    d->Remove(e);
}

void CFDictionaryRemoveAllValues(CFMutableDictionaryRef dictionary) {
    CFCompatDictionary* d = AsMutable(dictionary);
    if (d != nullptr) d->Clear();
}

} // extern "C"

namespace compat {

long DictionaryProbeCount(CFDictionaryRef dictionary) {
    const CFCompatDictionary* d = AsDictionary(dictionary);
    // A relaxed load is enough here, since the value is a count and synchronizes nothing.
    return d == nullptr ? 0 : d->mProbes.load(std::memory_order_relaxed);
}

} // namespace compat
