/*
 * Tests the CFArray compatibility layer's ownership and lookup rules. A custom callback set keeps
 * heap records alive through their reference counts and frees each one when its count reaches
 * zero. Further tests check that CFType callbacks retain and release the strings through insert,
 * set, remove and release, that arrays compare by contents, that an immutable array ignores
 * appends, and that null callbacks store plain pointers.
 */
#include <CoreFoundation/CoreFoundation.h>

#include <gtest/gtest.h>

namespace {

// A reference-counted record kept through custom callbacks, the way a
// plug-in's preset records sit in an array.
struct Record {
    int number;
    int refs;
    CFAllocatorRef allocator;
};

// Counts records freed by ReleaseRecord, so the test can tell when the array dropped its last
// reference.
int gReleasedToZero = 0;

const void* RetainRecord(CFAllocatorRef, const void* value) {
    ++static_cast<Record*>(const_cast<void*>(value))->refs;
    return value;
}

void ReleaseRecord(CFAllocatorRef, const void* value) {
    Record* r = static_cast<Record*>(const_cast<void*>(value));
    if (--r->refs == 0) {
        ++gReleasedToZero;
        CFAllocatorDeallocate(r->allocator, r);
    }
}

CFStringRef DescribeRecord(const void* value) {
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("record %d"),
                                    static_cast<const Record*>(value)->number);
}

Boolean EqualRecords(const void* a, const void* b) {
    return static_cast<const Record*>(a)->number == static_cast<const Record*>(b)->number;
}

// Fields in order: version 0, retain, release, description, equality.
const CFArrayCallBacks kRecordCallBacks = {0, RetainRecord, ReleaseRecord, DescribeRecord,
                                           EqualRecords};

Record* NewRecord(int number) {
    Record* r = static_cast<Record*>(CFAllocatorAllocate(kCFAllocatorDefault, sizeof(Record), 0));
    *r = {number, 1, kCFAllocatorDefault};
    return r;
}

TEST(CFArray, CustomCallbacksOwnTheRecords) {
    gReleasedToZero = 0;
    CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 3, &kRecordCallBacks);
    for (int i = 0; i < 3; ++i) {
        Record* r = NewRecord(i);
        CFArrayAppendValue(array, r);
        // One reference comes from NewRecord and one from the array's retain.
        EXPECT_EQ(r->refs, 2);
        ReleaseRecord(nullptr, r); // the array now holds the only reference
    }
    Record* extra = NewRecord(9);
    CFArrayAppendValue(array, extra); // capacity 3 reached: refused, not retained
    EXPECT_EQ(extra->refs, 1);
    EXPECT_EQ(CFArrayGetCount(array), 3);
    ReleaseRecord(nullptr, extra);

    Record probe = {1, 1, nullptr};
    // EqualRecords compares numbers, so a stack probe numbered 1 matches the stored record 1; the
    // range (2, 1) covers only index 2, which holds record 2.
    EXPECT_EQ(CFArrayGetFirstIndexOfValue(array, CFRangeMake(0, 3), &probe), 1);
    EXPECT_FALSE(CFArrayContainsValue(array, CFRangeMake(2, 1), &probe));

    CFStringRef text = CFCopyDescription(array);
    EXPECT_NE(std::string(CFStringGetCStringPtr(text, kCFStringEncodingUTF8)).find("record 2"),
              std::string::npos);
    CFRelease(text);

    CFArrayRemoveValueAtIndex(array, 0);
    EXPECT_EQ(gReleasedToZero, 2); // extra, then record 0
    EXPECT_EQ(static_cast<const Record*>(CFArrayGetValueAtIndex(array, 0))->number, 1);
    CFRelease(array);
    // Releasing the array drops the last references to records 1 and 2, bringing the count from 2
    // to 4.
    EXPECT_EQ(gReleasedToZero, 4);
}

TEST(CFArray, TypeCallbacksRetainAndMutationKeepsCounts) {
    CFStringRef a = CFStringCreateWithCString(nullptr, "a", kCFStringEncodingUTF8);
    CFStringRef b = CFStringCreateWithCString(nullptr, "b", kCFStringEncodingUTF8);
    CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    CFArrayAppendValue(array, a);
    CFArrayInsertValueAtIndex(array, 0, b);
    CFArrayInsertValueAtIndex(array, 5, b); // out of range: ignored
    // Each string carries its creation reference plus one from the array, since the out-of-range
    // insert added nothing.
    EXPECT_EQ(CFGetRetainCount(a), 2);
    EXPECT_EQ(CFGetRetainCount(b), 2);
    EXPECT_EQ(CFArrayGetValueAtIndex(array, 0), b);
    EXPECT_EQ(CFArrayGetValueAtIndex(array, 2), nullptr);
    EXPECT_EQ(CFArrayGetValueAtIndex(array, -1), nullptr);

    CFArraySetValueAtIndex(array, 0, a);
    // Setting index 0 retains a and releases the b it replaces.
    EXPECT_EQ(CFGetRetainCount(a), 3);
    EXPECT_EQ(CFGetRetainCount(b), 1);

    // Equality by contents: an immutable array of equal strings.
    CFStringRef a2 = CFStringCreateCopy(nullptr, a);
    const void* values[] = {a2, a2};
    CFArrayRef fixed = CFArrayCreate(nullptr, values, 2, &kCFTypeArrayCallBacks);
    // After the set, array holds a and a, which equal fixed's a2 and a2 by string contents.
    EXPECT_TRUE(CFEqual(fixed, array));
    CFArrayAppendValue(const_cast<CFMutableArrayRef>(fixed), a); // immutable: ignored
    EXPECT_EQ(CFArrayGetCount(fixed), 2);
    // a2 has its creation reference plus one for each of its two slots in fixed.
    EXPECT_EQ(CFGetRetainCount(a2), 3);
    CFRelease(fixed);
    EXPECT_EQ(CFGetRetainCount(a2), 1);

    CFArrayRemoveAllValues(array);
    // Both a entries are released, leaving only the creation reference.
    EXPECT_EQ(CFGetRetainCount(a), 1);
    CFRelease(array);
    for (CFStringRef s : {a, a2, b}) CFRelease(s);
}

TEST(CFArray, NullCallbacksKeepPlainPointers) {
    int x = 0;
    int y = 0;
    const void* values[] = {&x, &y};
    // Without callbacks, values are stored and compared by pointer identity.
    CFArrayRef array = CFArrayCreate(nullptr, values, 2, nullptr);
    EXPECT_EQ(CFArrayGetValueAtIndex(array, 1), &y);
    EXPECT_EQ(CFArrayGetFirstIndexOfValue(array, CFRangeMake(0, 2), &y), 1);
    CFRelease(array);
    // A null values pointer with a nonzero count, or a negative capacity, gives no array.
    EXPECT_EQ(CFArrayCreate(nullptr, nullptr, 2, nullptr), nullptr);
    EXPECT_EQ(CFArrayCreateMutable(nullptr, -1, nullptr), nullptr);
}

} // namespace
