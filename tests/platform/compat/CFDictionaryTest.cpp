#include "platform/compat/CFRuntime.h"

#include <CoreFoundation/CoreFoundation.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

CFStringRef NewString(const char* text) {
    return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
}

// A state dictionary as a plug-in writes it: string keys to a number, a
// string and a data block, each released after insertion.
CFMutableDictionaryRef NewStateDictionary() {
    CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                         &kCFTypeDictionaryValueCallBacks);
    int32_t version = 0x00050505;
    const UInt8 chunk[] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    CFTypeRef values[] = {CFNumberCreate(nullptr, kCFNumberSInt32Type, &version), NewString("-"),
                          CFDataCreate(nullptr, chunk, sizeof chunk)};
    const char* keys[] = {"version", "name", "data"};
    for (int i = 0; i < 3; ++i) {
        CFStringRef key = NewString(keys[i]);
        CFDictionarySetValue(d, key, values[i]);
        CFRelease(key);
        CFRelease(values[i]);
    }
    return d;
}

TEST(CFDictionary, StateDictionaryReadsBackByTypeCheckedGetters) {
    CFMutableDictionaryRef d = NewStateDictionary();
    ASSERT_EQ(CFDictionaryGetCount(d), 3);

    // Looked up with equal keys made elsewhere (constants here).
    CFTypeRef version = CFDictionaryGetValue(d, CFSTR("version"));
    ASSERT_EQ(CFGetTypeID(version), CFNumberGetTypeID());
    int32_t v = 0;
    EXPECT_TRUE(CFNumberGetValue(static_cast<CFNumberRef>(version), kCFNumberSInt32Type, &v));
    EXPECT_EQ(v, 0x00050505);

    CFTypeRef name = CFDictionaryGetValue(d, CFSTR("name"));
    ASSERT_EQ(CFGetTypeID(name), CFStringGetTypeID());
    char text[64];
    EXPECT_TRUE(CFStringGetCString(static_cast<CFStringRef>(name), text, sizeof text,
                                   kCFStringEncodingUTF8));
    EXPECT_STREQ(text, "-");

    CFTypeRef data = CFDictionaryGetValue(d, CFSTR("data"));
    ASSERT_EQ(CFGetTypeID(data), CFDataGetTypeID());
    EXPECT_EQ(CFDataGetLength(static_cast<CFDataRef>(data)), 8);
    EXPECT_EQ(CFDataGetBytePtr(static_cast<CFDataRef>(data))[7], 0x3F);

    EXPECT_EQ(CFDictionaryGetValue(d, CFSTR("manufacturer")), nullptr);
    EXPECT_FALSE(CFDictionaryContainsKey(d, CFSTR("type")));
    const void* out = &v;
    EXPECT_FALSE(CFDictionaryGetValueIfPresent(d, CFSTR("type"), &out));
    EXPECT_EQ(out, &v); // untouched on a miss

    // The dictionary held the only references: releasing it frees them all.
    CFRelease(d);
}

TEST(CFDictionary, SetAddReplaceRemoveKeepCounts) {
    CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                         &kCFTypeDictionaryValueCallBacks);
    CFStringRef key = NewString("k");
    CFStringRef one = NewString("one");
    CFStringRef two = NewString("two");

    CFDictionaryReplaceValue(d, key, one); // absent: nothing
    EXPECT_EQ(CFDictionaryGetCount(d), 0);
    CFDictionaryAddValue(d, key, one);
    CFDictionaryAddValue(d, key, two); // present: nothing
    EXPECT_EQ(CFDictionaryGetValue(d, key), one);
    EXPECT_EQ(CFGetRetainCount(key), 2);
    EXPECT_EQ(CFGetRetainCount(two), 1);

    CFDictionarySetValue(d, key, two); // replaces and releases the old value
    EXPECT_EQ(CFGetRetainCount(one), 1);
    EXPECT_EQ(CFGetRetainCount(two), 2);
    EXPECT_EQ(CFDictionaryGetCount(d), 1);

    const void* keys[1];
    const void* values[1];
    CFDictionaryGetKeysAndValues(d, keys, values);
    EXPECT_EQ(keys[0], key);
    EXPECT_EQ(values[0], two);

    CFDictionaryRemoveValue(d, CFSTR("k"));
    EXPECT_EQ(CFDictionaryGetCount(d), 0);
    EXPECT_EQ(CFGetRetainCount(key), 1);
    EXPECT_EQ(CFGetRetainCount(two), 1);
    CFRelease(d);
    for (CFStringRef s : {key, one, two}) CFRelease(s);
}

TEST(CFDictionary, CopyStringKeysAndPlainPointers) {
    CFMutableDictionaryRef d = CFDictionaryCreateMutable(
        nullptr, 0, &kCFCopyStringDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFStringRef key = NewString("face");
    CFDictionarySetValue(d, key, CFSTR("v"));
    EXPECT_EQ(CFGetRetainCount(key), 1); // copied, not retained
    const void* stored;
    CFDictionaryGetKeysAndValues(d, &stored, nullptr);
    EXPECT_NE(stored, key);
    EXPECT_TRUE(CFEqual(stored, key));
    CFRelease(key);
    CFRelease(d);

    // Null callbacks: keys are compared by address.
    static const char first[] = "x";
    static const char second[] = "x";
    int value = 1;
    const void* keys[] = {first};
    const void* values[] = {&value};
    CFDictionaryRef plain = CFDictionaryCreate(nullptr, keys, values, 1, nullptr, nullptr);
    EXPECT_EQ(CFDictionaryGetValue(plain, first), &value);
    EXPECT_EQ(CFDictionaryGetValue(plain, second), nullptr);
    CFDictionarySetValue(const_cast<CFMutableDictionaryRef>(plain), second,
                         &value); // immutable: ignored
    EXPECT_EQ(CFDictionaryGetCount(plain), 1);
    CFRelease(plain);
}

TEST(CFDictionary, EqualityByContents) {
    CFMutableDictionaryRef a = NewStateDictionary();
    CFMutableDictionaryRef b = NewStateDictionary();
    EXPECT_TRUE(CFEqual(a, b));
    CFDictionarySetValue(b, CFSTR("name"), CFSTR("+"));
    EXPECT_FALSE(CFEqual(a, b));
    CFRelease(a);
    CFRelease(b);
}

// Many keys of each kind hashing differently (text, sequential numbers,
// aligned addresses under null callbacks), set one at a time or given at
// creation: every lookup finds its own value, and the work stays a few slot
// comparisons a key. A list of pairs searched from the front compares
// n * n / 2 entries to build, 200 million for these 20,000 keys.
TEST(CFDictionary, ManyKeysAreFoundInAFewProbesEach) {
    constexpr int kKeys = 20000;
    enum class Keys { kStrings, kNumbers, kAddresses };
    const struct {
        const char* name;
        Keys keys;
        bool atCreation;
    } cases[] = {
        {"strings set one by one", Keys::kStrings, false},
        {"strings at creation", Keys::kStrings, true},
        {"numbers set one by one", Keys::kNumbers, false},
        {"addresses set one by one", Keys::kAddresses, false},
        {"addresses at creation", Keys::kAddresses, true},
    };
    std::vector<long long> cells(kKeys);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool cf = c.keys != Keys::kAddresses;
        std::vector<const void*> keys(kKeys), values(kKeys);
        for (int i = 0; i < kKeys; ++i) {
            if (c.keys == Keys::kStrings) {
                keys[i] = NewString(("key-" + std::to_string(i)).c_str());
            } else if (c.keys == Keys::kNumbers) {
                long long n = i;
                keys[i] = CFNumberCreate(nullptr, kCFNumberLongLongType, &n);
            } else {
                keys[i] = &cells[i];
            }
            values[i] = &cells[kKeys - 1 - i];
        }
        const CFDictionaryKeyCallBacks* keyCallBacks =
            cf ? &kCFTypeDictionaryKeyCallBacks : nullptr;
        CFMutableDictionaryRef d;
        if (c.atCreation) {
            d = const_cast<CFMutableDictionaryRef>(CFDictionaryCreate(
                nullptr, keys.data(), values.data(), kKeys, keyCallBacks, nullptr));
        } else {
            d = CFDictionaryCreateMutable(nullptr, 0, keyCallBacks, nullptr);
            for (int i = 0; i < kKeys; ++i) CFDictionarySetValue(d, keys[i], values[i]);
        }
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(CFDictionaryGetCount(d), kKeys);
        // Found through keys equal to the stored ones (new objects for CF keys).
        for (int i = 0; i < kKeys; i += 7) {
            const void* probe = keys[i];
            if (c.keys == Keys::kStrings) probe = NewString(("key-" + std::to_string(i)).c_str());
            long long n = i;
            if (c.keys == Keys::kNumbers)
                probe = CFNumberCreate(nullptr, kCFNumberLongLongType, &n);
            EXPECT_EQ(CFDictionaryGetValue(d, probe), values[i]) << i;
            if (cf) CFRelease(probe);
        }
        EXPECT_LT(compat::DictionaryProbeCount(d), 6L * kKeys);
        // Insertion order is kept: hosts list the keys as they were set.
        std::vector<const void*> stored(kKeys);
        CFDictionaryGetKeysAndValues(d, stored.data(), nullptr);
        EXPECT_EQ(stored, keys);
        CFRelease(d);
        if (cf)
            for (const void* key : keys) CFRelease(key);
    }
}

// Removals and repeated keys after the index has grown: what is left is
// found, what went is not, and a repeated key keeps its first place with
// the last value given, as a parser that sets each entry in turn expects.
TEST(CFDictionary, RemovalsAndRepeatedKeysInALargeDictionary) {
    constexpr int kKeys = 1000;
    std::vector<int> cells(kKeys + 1);
    std::vector<const void*> keys, values;
    for (int i = 0; i < kKeys; ++i) {
        keys.push_back(&cells[i]);
        values.push_back(&cells[i]);
    }
    keys.push_back(&cells[10]); // again, with another value
    values.push_back(&cells[kKeys]);
    CFDictionaryRef created =
        CFDictionaryCreate(nullptr, keys.data(), values.data(), kKeys + 1, nullptr, nullptr);
    EXPECT_EQ(CFDictionaryGetCount(created), kKeys);
    EXPECT_EQ(CFDictionaryGetValue(created, &cells[10]), &cells[kKeys]);
    std::vector<const void*> stored(kKeys);
    CFDictionaryGetKeysAndValues(created, stored.data(), nullptr);
    EXPECT_EQ(stored[10], &cells[10]);
    CFRelease(created);

    CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
    for (int i = 0; i < kKeys; ++i) CFDictionarySetValue(d, &cells[i], &cells[i]);
    for (int i = 0; i < kKeys; i += 3) CFDictionaryRemoveValue(d, &cells[i]);
    CFDictionarySetValue(d, &cells[1], &cells[kKeys]);
    for (int i = 0; i < kKeys; ++i) {
        const void* expected = i % 3 == 0 ? nullptr : i == 1 ? &cells[kKeys] : &cells[i];
        ASSERT_EQ(CFDictionaryGetValue(d, &cells[i]), expected) << i;
    }
    EXPECT_EQ(CFDictionaryGetCount(d), kKeys - (kKeys + 2) / 3);
    CFDictionaryRemoveAllValues(d);
    EXPECT_EQ(CFDictionaryGetValue(d, &cells[2]), nullptr);
    CFDictionarySetValue(d, &cells[2], &cells[5]);
    EXPECT_EQ(CFDictionaryGetValue(d, &cells[2]), &cells[5]);
    CFRelease(d);
}

} // namespace
