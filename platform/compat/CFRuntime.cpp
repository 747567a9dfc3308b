/*
 * Implements the shared object core and the generic CF calls. CFRetain, CFRelease, CFEqual, CFHash
 * and CFCopyDescription find the CFObject behind any reference and dispatch to its counter or
 * virtual methods. Three immortal static allocator objects back the non-default allocator
 * constants.
 */
#include "platform/compat/CFRuntime.h"

#include <CoreFoundation/CFString.h>

#include <cstdio>
#include <cstdlib>

namespace compat {

namespace {
std::atomic<long> gNullReleases{0};
} // namespace

long NullReleaseCount() {
    return gNullReleases.load(std::memory_order_relaxed);
}

void CFObject::Retain() const {
    // Relaxed order is enough for an increment, because the caller already holds a reference.
    if (!mImmortal) mRefs.fetch_add(1, std::memory_order_relaxed);
}

void CFObject::Release() const {
    if (mImmortal) return;
    // acq_rel makes every write done through other references visible before the last releaser
    // deletes the object.
    if (mRefs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

CFIndex CFObject::RetainCount() const {
    return mRefs.load(std::memory_order_relaxed);
}

CFHashCode CFObject::Hash() const {
    // Hashes by identity, matching the identity comparison of the base Equal.
    return static_cast<CFHashCode>(reinterpret_cast<uintptr_t>(this));
}

std::string CFObject::Describe() const {
    char text[64];
    std::snprintf(text, sizeof text, "<CF type %lu %p>", mType, static_cast<const void*>(this));
    return text;
}

CFHashCode HashBytes(const void* bytes, size_t size) {
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return static_cast<CFHashCode>(h);
}

const void* RetainObject(CFAllocatorRef, const void* value) {
    // These adapt CFRetain, CFRelease and CFEqual to the callback signatures and ignore the
    // allocator.
    return CFRetain(value);
}

void ReleaseObject(CFAllocatorRef, const void* value) {
    CFRelease(value);
}

Boolean EqualObjects(const void* a, const void* b) {
    return CFEqual(a, b);
}

} // namespace compat

// Allocators: the three heap allocators share malloc/free; the null
// allocator hands out nothing.
struct CFCompatAllocator : compat::CFObject {
    constexpr explicit CFCompatAllocator(bool heap)
        : CFObject(compat::kTypeAllocator, true), mHeap(heap) {}
    // Only kCFAllocatorNull has this false, so it allocates nothing and frees nothing.
    bool mHeap;
};

namespace {
CFCompatAllocator gSystemAllocator(true);
CFCompatAllocator gMallocAllocator(true);
CFCompatAllocator gNullAllocator(false);
} // namespace

extern "C" {

// The default is null, and CFAllocatorAllocate and CFAllocatorDeallocate treat it like the heap
// allocators.
const CFAllocatorRef kCFAllocatorDefault = nullptr;
const CFAllocatorRef kCFAllocatorSystemDefault = &gSystemAllocator;
const CFAllocatorRef kCFAllocatorMalloc = &gMallocAllocator;
const CFAllocatorRef kCFAllocatorNull = &gNullAllocator;

CFTypeRef CFRetain(CFTypeRef object) {
    if (object != nullptr) compat::ObjectOf(object)->Retain();
    return object;
}

void CFRelease(CFTypeRef object) {
    if (object == nullptr) {
        // Null is counted and otherwise ignored.
        compat::gNullReleases.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    compat::ObjectOf(object)->Release();
}

CFIndex CFGetRetainCount(CFTypeRef object) {
    return object == nullptr ? 0 : compat::ObjectOf(object)->RetainCount();
}

CFTypeID CFGetTypeID(CFTypeRef object) {
    return object == nullptr ? 0 : compat::ObjectOf(object)->Type();
}

Boolean CFEqual(CFTypeRef a, CFTypeRef b) {
    if (a == b) return true;
    if (a == nullptr || b == nullptr) return false;
    const compat::CFObject* x = compat::ObjectOf(a);
    const compat::CFObject* y = compat::ObjectOf(b);
    // The type ids must match before Equal runs, because each subclass's Equal casts other to its
    // own type without checking.
    return x->Type() == y->Type() && x->Equal(*y);
}

CFHashCode CFHash(CFTypeRef object) {
    return object == nullptr ? 0 : compat::ObjectOf(object)->Hash();
}

CFStringRef CFCopyDescription(CFTypeRef object) {
    if (object == nullptr) return nullptr;
    // Returns a new string that the caller must release, or null if the description is not valid
    // UTF-8.
    return compat::MakeString(compat::ObjectOf(object)->Describe());
}

CFTypeID CFAllocatorGetTypeID(void) {
    return compat::kTypeAllocator;
}

CFAllocatorRef CFAllocatorGetDefault(void) {
    return kCFAllocatorSystemDefault;
}

void* CFAllocatorAllocate(CFAllocatorRef allocator, CFIndex size, CFOptionFlags) {
    // A non-positive size or the null allocator gives null. Any other allocator, including null
    // for the default, uses malloc.
    if (size <= 0 || (allocator != nullptr && !allocator->mHeap)) return nullptr;
    return std::malloc(static_cast<size_t>(size));
}

void CFAllocatorDeallocate(CFAllocatorRef allocator, void* block) {
    if (allocator == nullptr || allocator->mHeap) std::free(block);
}

} // extern "C"
