#pragma once
// The object core behind every CF reference of the stand-in: each CF object
// is a CFObject subclass, created with new and deleted when its count drops
// to 0. CFTypeRef values point at the CFObject base (it sits at offset 0 of
// every subclass: single, non-virtual inheritance).
#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFDictionary.h>

#include <atomic>
#include <string>

namespace compat {

// Type ids of the stand-in's CF types.
enum CFTypeIds : CFTypeID {
    kTypeAllocator = 1,
    kTypeString,
    kTypeArray,
    kTypeDictionary,
    kTypeNumber,
    kTypeData,
    kTypeAttributedString,
    kTypeColorSpace,
    kTypeColor,
    kTypeContext,
    kTypePath,
    kTypeFont,
    kTypeLine,
    kTypeFramesetter,
    kTypeFrame,
    kTypeImage,
    kTypeColorSyncProfile,
};

class CFObject {
public:
    // immortal objects (statics, constant strings) ignore retain and release.
    constexpr CFObject(CFTypeID type, bool immortal) : mType(type), mImmortal(immortal), mRefs(1) {}
    virtual ~CFObject() = default;
    CFObject(const CFObject&) = delete;
    CFObject& operator=(const CFObject&) = delete;

    CFTypeID Type() const { return mType; }
    bool Immortal() const { return mImmortal; }
    void Retain() const;
    // Deletes the object when the last reference goes.
    void Release() const;
    CFIndex RetainCount() const;

    // Value equality with another object of the same type.
    virtual bool Equal(const CFObject& other) const { return this == &other; }
    virtual CFHashCode Hash() const;
    // UTF-8 text for CFCopyDescription and "%@".
    virtual std::string Describe() const;

private:
    CFTypeID mType;
    bool mImmortal;
    mutable std::atomic<CFIndex> mRefs;
};

// [any thread] How many times CFRelease was given null so far. The stand-in
// ignores it, the platform raises: tests of code built for both check that
// this count stays put.
long NullReleaseCount();

// [any thread] How many occupied slots of dictionary's index its lookups
// (its building included) have compared so far: a few per lookup, whatever
// the count of keys. 0 for what is no dictionary.
long DictionaryProbeCount(CFDictionaryRef dictionary);

// CFRelease of ref unless it is null: for the stand-in's own releases of
// optional objects, and for the calls that accept null on the platform
// (CGColorRelease and its kind), so that NullReleaseCount counts only
// callers' CFRelease(null).
inline void ReleaseIfAny(CFTypeRef ref) {
    if (ref != nullptr) CFRelease(ref);
}

// The object behind ref when it is of type id, else null.
inline const CFObject* ObjectOf(CFTypeRef ref) {
    return static_cast<const CFObject*>(ref);
}

template <class T> const T* Checked(CFTypeRef ref, CFTypeID type) {
    const CFObject* object = ObjectOf(ref);
    if (object == nullptr || object->Type() != type) return nullptr;
    return static_cast<const T*>(object);
}

template <class T> T* CheckedMutable(CFTypeRef ref, CFTypeID type) {
    return const_cast<T*>(Checked<T>(ref, type));
}

// A new CFString of UTF-8 text that is known to be valid.
CFStringRef MakeString(const std::string& utf8);
// The UTF-8 text of a string ("" for null or a non-string).
std::string Utf8Of(CFStringRef string);

// The callbacks of arrays and dictionaries that hold CF objects.
const void* RetainObject(CFAllocatorRef allocator, const void* value);
void ReleaseObject(CFAllocatorRef allocator, const void* value);
Boolean EqualObjects(const void* a, const void* b);

// FNV-1a over bytes, the hash of strings and data.
CFHashCode HashBytes(const void* bytes, size_t size);

} // namespace compat
