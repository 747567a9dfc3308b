/*
 * Implements CFAttributedString as one string with one attribute dictionary covering its whole
 * length, both retained at creation and released on destruction. Queries hand back those two
 * objects without copying, and every location inside the string reports the same attributes, with
 * the entire string as the effective range.
 */
#include "platform/compat/CFRuntime.h"

#include <CoreFoundation/CFAttributedString.h>
#include <CoreFoundation/CFString.h>

struct CFCompatAttributedString : compat::CFObject {
    CFCompatAttributedString(CFStringRef string, CFDictionaryRef attributes)
        : CFObject(compat::kTypeAttributedString, false), mString(string), mAttributes(attributes) {
        CFRetain(string);
        CFRetain(attributes);
    }
    ~CFCompatAttributedString() override {
        CFRelease(mString);
        CFRelease(mAttributes);
    }
    bool Equal(const CFObject& other) const override {
        const CFCompatAttributedString& o = static_cast<const CFCompatAttributedString&>(other);
        return CFEqual(mString, o.mString) && CFEqual(mAttributes, o.mAttributes);
    }
    // Hashing only the string keeps equal objects, whose strings are equal, at equal hashes.
    CFHashCode Hash() const override { return CFHash(mString); }
    std::string Describe() const override { return compat::Utf8Of(mString); }

    const CFStringRef mString;
    const CFDictionaryRef mAttributes;
};

namespace {

const CFCompatAttributedString* AsAttributed(CFAttributedStringRef s) {
    return compat::Checked<CFCompatAttributedString>(s, compat::kTypeAttributedString);
}

} // namespace

extern "C" {

CFTypeID CFAttributedStringGetTypeID(void) {
    return compat::kTypeAttributedString;
}

CFAttributedStringRef CFAttributedStringCreate(CFAllocatorRef, CFStringRef str,
                                               CFDictionaryRef attributes) {
    // Anything other than a string is refused with null before an object is made.
    if (CFGetTypeID(str) != CFStringGetTypeID()) return nullptr;
    return new CFCompatAttributedString(str, attributes);
}

CFStringRef CFAttributedStringGetString(CFAttributedStringRef aStr) {
    const CFCompatAttributedString* s = AsAttributed(aStr);
    return s == nullptr ? nullptr : s->mString;
}

CFIndex CFAttributedStringGetLength(CFAttributedStringRef aStr) {
    return CFStringGetLength(CFAttributedStringGetString(aStr));
}

CFDictionaryRef CFAttributedStringGetAttributes(CFAttributedStringRef aStr, CFIndex loc,
                                                CFRange* effectiveRange) {
    const CFCompatAttributedString* s = AsAttributed(aStr);
    CFIndex length = CFStringGetLength(s == nullptr ? nullptr : s->mString);
    // Locations outside 0..length-1 return null, so an empty string never yields attributes; a
    // string of length 5 answers loc 0 to 4, each with the range (0, 5).
    if (s == nullptr || loc < 0 || loc >= length) return nullptr;
    if (effectiveRange != nullptr) *effectiveRange = CFRangeMake(0, length);
    return s->mAttributes;
}

} // extern "C"
