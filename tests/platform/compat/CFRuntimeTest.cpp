/*
 * Exercises the shared object runtime: retain counts, null handling, distinct type ids, allocator
 * behaviour and atomic counting under threads.
 */
#include <CoreFoundation/CoreFoundation.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(CFRuntime, RetainReleaseCountAndNullSafety) {
    CFStringRef s = CFStringCreateWithCString(nullptr, "x", kCFStringEncodingUTF8);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(CFGetRetainCount(s), 1);
    // CFRetain returns its argument, so it can be used inside an expression.
    EXPECT_EQ(CFRetain(s), s);
    EXPECT_EQ(CFGetRetainCount(s), 2);
    CFRelease(s);
    EXPECT_EQ(CFGetRetainCount(s), 1);
    CFRelease(s); // frees: the sanitizer build catches a leak or a double free

    // Every runtime entry point accepts null: it retains nothing, releases nothing, and reports
    // type 0, count 0, no equality and no description.
    EXPECT_EQ(CFRetain(nullptr), nullptr);
    CFRelease(nullptr);
    EXPECT_EQ(CFGetTypeID(nullptr), 0u);
    EXPECT_EQ(CFGetRetainCount(nullptr), 0);
    EXPECT_FALSE(CFEqual(nullptr, CFSTR("a")));
    EXPECT_EQ(CFCopyDescription(nullptr), nullptr);
}

TEST(CFRuntime, TypeIdsAreDistinctPerType) {
    int32_t i = 7;
    UInt8 byte = 1;
    CFTypeRef objects[] = {
        CFStringCreateWithCString(nullptr, "s", kCFStringEncodingUTF8),
        CFNumberCreate(nullptr, kCFNumberSInt32Type, &i),
        CFDataCreate(nullptr, &byte, 1),
        CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks),
        CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                           &kCFTypeDictionaryValueCallBacks),
    };
    CFTypeID ids[] = {CFStringGetTypeID(), CFNumberGetTypeID(), CFDataGetTypeID(),
                      CFArrayGetTypeID(), CFDictionaryGetTypeID()};
    // Each object must report its own type's id, and the five ids must differ pairwise.
    for (size_t a = 0; a < 5; ++a) {
        EXPECT_EQ(CFGetTypeID(objects[a]), ids[a]) << a;
        for (size_t b = 0; b < 5; ++b) {
            if (a != b) {
                EXPECT_NE(ids[a], ids[b]);
            }
        }
    }
    // Objects of different types never compare equal, even as "empty".
    EXPECT_FALSE(CFEqual(objects[3], objects[4]));
    for (CFTypeRef o : objects) CFRelease(o);
    // Allocators are runtime objects too, with their own type id.
    EXPECT_EQ(CFGetTypeID(kCFAllocatorSystemDefault), CFAllocatorGetTypeID());
}

TEST(CFRuntime, AllocatorsAllocateAndFree) {
    // Each allocator hands out memory for a positive size and returns null for a size of zero or a
    // negative size.
    for (CFAllocatorRef a : {kCFAllocatorDefault, kCFAllocatorSystemDefault, kCFAllocatorMalloc}) {
        void* p = CFAllocatorAllocate(a, 24, 0);
        ASSERT_NE(p, nullptr);
        CFAllocatorDeallocate(a, p);
        EXPECT_EQ(CFAllocatorAllocate(a, 0, 0), nullptr);
        EXPECT_EQ(CFAllocatorAllocate(a, -5, 0), nullptr);
    }
    // kCFAllocatorNull never allocates.
    EXPECT_EQ(CFAllocatorAllocate(kCFAllocatorNull, 24, 0), nullptr);
    // Static allocators ignore retain and release.
    CFRetain(kCFAllocatorMalloc);
    CFRelease(kCFAllocatorMalloc);
    // This is a second release after a single retain; the next allocation shows the allocator is
    // still usable afterwards.
    CFRelease(kCFAllocatorMalloc);
    void* p = CFAllocatorAllocate(kCFAllocatorMalloc, 1, 0);
    EXPECT_NE(p, nullptr);
    CFAllocatorDeallocate(kCFAllocatorMalloc, p);
}

// Eight threads each do 10,000 retain/release pairs on one string. Only atomic count updates bring
// it back to exactly 1; a lost update would leave it off or free it early.
TEST(CFRuntime, CountsStayExactAcrossThreads) {
    CFStringRef s = CFStringCreateWithCString(nullptr, "shared", kCFStringEncodingUTF8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([s] {
            for (int i = 0; i < 10000; ++i) {
                CFRetain(s);
                CFRelease(s);
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(CFGetRetainCount(s), 1);
    CFRelease(s);
}

} // namespace
