/*
 * Turns CoreFoundation values into std::string text: a string's UTF-8, a bundle's info-dictionary
 * string, and a four-character code's letters.
 */
#include "tools/host/CFText.h"

#include <vector>

namespace cftext {

std::string Utf8(CFTypeRef value) {
    if (!value || CFGetTypeID(value) != CFStringGetTypeID()) return "";
    CFStringRef string = static_cast<CFStringRef>(value);
    // The largest UTF-8 size of the string plus one byte for the terminating NUL, so the
    // conversion cannot run short.
    const CFIndex size =
        CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8) + 1;
    std::vector<char> text(static_cast<size_t>(size > 0 ? size : 1));
    if (!CFStringGetCString(string, text.data(), size, kCFStringEncodingUTF8)) return "";
    // Built from a C string, so text stops at the first NUL the string holds.
    return text.data();
}

std::string InfoString(CFBundleRef bundle, const char* key) {
    CFStringRef name = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    const std::string value = Utf8(CFBundleGetValueForInfoDictionaryKey(bundle, name));
    // Released only when it was made.
    if (name) CFRelease(name);
    return value;
}

std::string FourCC(uint32_t code) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((code >> shift) & 0xff);
        // A byte outside printable ASCII shows as '?': 0x61756678 gives "aufx".
        text += c >= 32 && c < 127 ? c : '?';
    }
    return text;
}

} // namespace cftext
