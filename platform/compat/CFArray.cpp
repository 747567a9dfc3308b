/*
 * Implements CFArray over a std::vector of value pointers, with ownership of each value handled by
 * the callbacks copied at creation: Keep on entry, Drop on removal or destruction. Immutable
 * arrays come from CFArrayCreate and mutable ones from CFArrayCreateMutable; AsMutable rejects the
 * former, so every mutator silently does nothing on them. Lookups, insertions and removals check
 * the index against the current count and quietly return null, kCFNotFound or nothing when it is
 * out of range.
 */
#include "platform/compat/CFRuntime.h"

#include <CoreFoundation/CFArray.h>

#include <algorithm>
#include <vector>

extern "C" const CFArrayCallBacks kCFTypeArrayCallBacks = {
    0, compat::RetainObject, compat::ReleaseObject, CFCopyDescription, compat::EqualObjects};

// Values are kept through the copied callbacks; capacity 0 means unbounded.
struct CFCompatArray : compat::CFObject {
    CFCompatArray(CFAllocatorRef allocator, const CFArrayCallBacks* callBacks, bool isMutable,
                  CFIndex capacity)
        : CFObject(compat::kTypeArray, false), mAllocator(allocator), mIsMutable(isMutable),
          mCapacity(capacity) {
        // Null callbacks leave every field null: values are neither retained nor released,
        // equality is pointer identity and descriptions print "<value>".
        if (callBacks != nullptr) mCallBacks = *callBacks;
    }
    ~CFCompatArray() override {
        for (const void* v : mValues) Drop(v);
    }

    const void* Keep(const void* v) const {
        return mCallBacks.retain ? mCallBacks.retain(mAllocator, v) : v;
    }
    void Drop(const void* v) const {
        if (mCallBacks.release) mCallBacks.release(mAllocator, v);
    }
    bool Same(const void* a, const void* b) const {
        return mCallBacks.equal ? mCallBacks.equal(a, b) != 0 : a == b;
    }
    // Capacity 0 never fills; otherwise insertion stops once the count reaches the capacity.
    bool Full() const { return mCapacity > 0 && static_cast<CFIndex>(mValues.size()) >= mCapacity; }

    // Compares element by element with this array's own equal callback, so two arrays with
    // different callbacks can compare differently depending on which side is asked.
    bool Equal(const CFObject& other) const override {
        const CFCompatArray& o = static_cast<const CFCompatArray&>(other);
        if (mValues.size() != o.mValues.size()) return false;
        for (size_t i = 0; i < mValues.size(); ++i)
            if (!Same(mValues[i], o.mValues[i])) return false;
        return true;
    }
    // Hashing by count keeps equal arrays, which always have equal counts, at equal hashes.
    CFHashCode Hash() const override { return mValues.size(); }
    std::string Describe() const override {
        std::string text = "(\n";
        for (const void* v : mValues) {
            CFStringRef d = mCallBacks.copyDescription ? mCallBacks.copyDescription(v) : nullptr;
            text += "    " + (d ? compat::Utf8Of(d) : std::string("<value>")) + ",\n";
            if (d) CFRelease(d);
        }
        return text + ")";
    }

    CFAllocatorRef mAllocator;
    CFArrayCallBacks mCallBacks = {0, nullptr, nullptr, nullptr, nullptr};
    const bool mIsMutable;
    const CFIndex mCapacity;
    std::vector<const void*> mValues;
};

namespace {

const CFCompatArray* AsArray(CFArrayRef a) {
    return compat::Checked<CFCompatArray>(a, compat::kTypeArray);
}

CFCompatArray* AsMutable(CFMutableArrayRef a) {
    CFCompatArray* array = compat::CheckedMutable<CFCompatArray>(a, compat::kTypeArray);
    return array != nullptr && array->mIsMutable ? array : nullptr;
}

// extra 1 admits index == count, the append position for insertion; extra 0 admits only existing
// elements. With 3 values, insertion accepts 0..3 and lookup 0..2.
bool InRange(const CFCompatArray* array, CFIndex index, size_t extra) {
    return index >= 0 && static_cast<size_t>(index) < array->mValues.size() + extra;
}

} // namespace

extern "C" {

CFTypeID CFArrayGetTypeID(void) {
    return compat::kTypeArray;
}

CFArrayRef CFArrayCreate(CFAllocatorRef allocator, const void** values, CFIndex count,
                         const CFArrayCallBacks* callBacks) {
    // A negative count, or values missing while count is positive, returns null before anything is
    // allocated.
    if (count < 0 || (values == nullptr && count > 0)) return nullptr;
    CFCompatArray* array = new CFCompatArray(allocator, callBacks, false, 0);
    array->mValues.reserve(static_cast<size_t>(count));
    for (CFIndex i = 0; i < count; ++i) array->mValues.push_back(array->Keep(values[i]));
    return array;
}

CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                       const CFArrayCallBacks* callBacks) {
    if (capacity < 0) return nullptr;
    return new CFCompatArray(allocator, callBacks, true, capacity);
}

CFIndex CFArrayGetCount(CFArrayRef array) {
    const CFCompatArray* a = AsArray(array);
    return a == nullptr ? 0 : static_cast<CFIndex>(a->mValues.size());
}

const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index) {
    const CFCompatArray* a = AsArray(array);
    if (a == nullptr || !InRange(a, index, 0)) return nullptr;
    return a->mValues[static_cast<size_t>(index)];
}

CFIndex CFArrayGetFirstIndexOfValue(CFArrayRef array, CFRange range, const void* value) {
    const CFCompatArray* a = AsArray(array);
    // The end is clamped to the count, so a range running past the end searches only up to it, and
    // a location at or past the count finds nothing.
    if (a == nullptr || range.location < 0 || range.length < 0) return kCFNotFound;
    CFIndex end =
        std::min<CFIndex>(range.location + range.length, static_cast<CFIndex>(a->mValues.size()));
    for (CFIndex i = range.location; i < end; ++i)
        if (a->Same(a->mValues[static_cast<size_t>(i)], value)) return i;
    return kCFNotFound;
}

Boolean CFArrayContainsValue(CFArrayRef array, CFRange range, const void* value) {
    return CFArrayGetFirstIndexOfValue(array, range, value) != kCFNotFound;
}

void CFArrayAppendValue(CFMutableArrayRef array, const void* value) {
    // Inserting at the current count appends; arrays that are not mutable pass through the count
    // here and are then rejected by the insert.
    CFArrayInsertValueAtIndex(array, CFArrayGetCount(array), value);
}

void CFArrayInsertValueAtIndex(CFMutableArrayRef array, CFIndex index, const void* value) {
    CFCompatArray* a = AsMutable(array);
    // A full array drops the value without retaining it.
    if (a == nullptr || a->Full() || !InRange(a, index, 1)) return;
    a->mValues.insert(a->mValues.begin() + index, a->Keep(value));
}

void CFArraySetValueAtIndex(CFMutableArrayRef array, CFIndex index, const void* value) {
    CFCompatArray* a = AsMutable(array);
    if (a == nullptr || !InRange(a, index, 0)) return;
    const void* old = a->mValues[static_cast<size_t>(index)];
    // The new value is kept before the old one is dropped, so setting a value over itself never
    // releases it before it has been retained again.
    a->mValues[static_cast<size_t>(index)] = a->Keep(value);
    a->Drop(old);
}

void CFArrayRemoveValueAtIndex(CFMutableArrayRef array, CFIndex index) {
    CFCompatArray* a = AsMutable(array);
    if (a == nullptr || !InRange(a, index, 0)) return;
    const void* old = a->mValues[static_cast<size_t>(index)];
    // Erasing before the drop means a release callback never sees the removed value still in the
    // array.
    a->mValues.erase(a->mValues.begin() + index);
    a->Drop(old);
}

void CFArrayRemoveAllValues(CFMutableArrayRef array) {
    CFCompatArray* a = AsMutable(array);
    if (a == nullptr) return;
    std::vector<const void*> old;
    // Swapping the values out first leaves the array empty while the release callbacks run on the
    // detached list.
    old.swap(a->mValues);
    for (const void* v : old) a->Drop(v);
}

} // extern "C"
