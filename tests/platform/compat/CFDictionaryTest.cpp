#include <CoreFoundation/CoreFoundation.h>

#include <gtest/gtest.h>

#include <string>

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

} // namespace
