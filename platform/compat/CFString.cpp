/*
 * Implements CFString over CFCompatString, which holds each text both as UTF-16 units and as
 * UTF-8. FromBytes creates strings from bytes: it validates UTF-8 or ASCII and keeps the input
 * bytes as the UTF-8 copy. Creation from units derives the UTF-8 copy with EncodeUtf8. Readers go
 * through AsString, so a null or non-string reference gives 0, null or false.
 * CFStringCreateWithFormat expands printf directives one at a time through FormatOne and %@
 * through Describe. CFCompatConstantString caches one immortal string per text under a mutex.
 */
#include "platform/compat/CFRuntime.h"

#include <CoreFoundation/CFString.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

// A string keeps its text both as UTF-16 (what lengths and indices count)
// and as UTF-8 (what CFStringGetCStringPtr and descriptions hand out).
struct CFCompatString : compat::CFObject {
    CFCompatString(std::u16string units, std::string utf8, bool immortal)
        : CFObject(compat::kTypeString, immortal), mUnits(std::move(units)),
          mUtf8(std::move(utf8)) {}

    bool Equal(const CFObject& other) const override {
        // Equality and hashing both use the UTF-16 units, two bytes per unit, so equal strings
        // hash alike. The cast relies on the type check in CFEqual.
        return mUnits == static_cast<const CFCompatString&>(other).mUnits;
    }
    CFHashCode Hash() const override { return compat::HashBytes(mUnits.data(), mUnits.size() * 2); }
    std::string Describe() const override { return mUtf8; }

    bool IsAscii() const {
        // Scans the UTF-8 copy, where any byte above 0x7F belongs to a non-ASCII character.
        for (char c : mUtf8)
            if (static_cast<unsigned char>(c) > 0x7F) return false;
        return true;
    }

    const std::u16string mUnits;
    const std::string mUtf8;
};

namespace {

// Decodes strict UTF-8 (no overlong forms, surrogates or values above
// U+10FFFF) into UTF-16; false on any malformed sequence.
bool DecodeUtf8(const unsigned char* p, size_t n, std::u16string& out) {
    size_t i = 0;
    while (i < n) {
        unsigned a = p[i];
        uint32_t code;
        size_t extra;
        if (a < 0x80) {
            code = a;
            extra = 0;
        } else if (a >= 0xC2 && a <= 0xDF) {
            code = a & 0x1F;
            extra = 1;
        } else if (a >= 0xE0 && a <= 0xEF) {
            code = a & 0x0F;
            extra = 2;
        } else if (a >= 0xF0 && a <= 0xF4) {
            code = a & 0x07;
            extra = 3;
        } else {
            return false;
        }
        // Counts the bytes left after the lead byte, and cannot underflow because i < n.
        if (n - i - 1 < extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            unsigned b = p[i + k];
            if ((b & 0xC0) != 0x80) return false;
            code = (code << 6) | (b & 0x3F);
        }
        // Overlong three- and four-byte forms, values above U+10FFFF and surrogate code points are
        // rejected only after the code is assembled.
        if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        // A supplementary character becomes a surrogate pair. U+1F600 minus 0x10000 is 0xF600,
        // which gives 0xD83D and then 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += extra + 1;
    }
    return true;
}

void AppendUtf8(uint32_t code, std::string& out) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string EncodeUtf8(const std::u16string& units) {
    std::string out;
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            // Reverses the pairing done in DecodeUtf8, so 0xD83D followed by 0xDE00 gives U+1F600.
            u = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            // Keeps the output valid UTF-8. For such strings, mUtf8 and mUnits then no longer hold
            // the same characters.
            u = 0xFFFD;
        }
        AppendUtf8(u, out);
    }
    return out;
}

CFCompatString* FromBytes(const unsigned char* bytes, size_t n, CFStringEncoding encoding,
                          bool immortal) {
    std::u16string units;
    if (encoding == kCFStringEncodingUTF8) {
        if (!DecodeUtf8(bytes, n, units)) return nullptr;
    } else if (encoding == kCFStringEncodingASCII) {
        for (size_t i = 0; i < n; ++i) {
            if (bytes[i] > 0x7F) return nullptr;
            units.push_back(bytes[i]);
        }
    } else {
        // Only UTF-8 and ASCII are accepted, and any other encoding gives null.
        return nullptr;
    }
    // The input bytes serve unchanged as the UTF-8 copy. They are valid UTF-8, since they were
    // checked as UTF-8 or are ASCII.
    return new CFCompatString(std::move(units),
                              std::string(reinterpret_cast<const char*>(bytes), n), immortal);
}

const CFCompatString* AsString(CFStringRef s) {
    return compat::Checked<CFCompatString>(s, compat::kTypeString);
}

// Appends one printf conversion of the argument list to out.
void FormatOne(const std::string& directive, char conversion, va_list& args, std::string& out) {
    char buffer[512];
    int n = 0;
    // The length modifier picks the type read from args, and it must match what the caller passed.
    // %ld reads a long, %zu a size_t, and anything else an int.
    bool isLong = directive.find('l') != std::string::npos;
    bool isLongLong = directive.find("ll") != std::string::npos;
    bool isSize = directive.find('z') != std::string::npos;
    switch (conversion) {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'o':
    case 'c':
        if (isLongLong)
            n = std::snprintf(buffer, sizeof buffer, directive.c_str(), va_arg(args, long long));
        else if (isLong)
            n = std::snprintf(buffer, sizeof buffer, directive.c_str(), va_arg(args, long));
        else if (isSize)
            n = std::snprintf(buffer, sizeof buffer, directive.c_str(), va_arg(args, size_t));
        else
            n = std::snprintf(buffer, sizeof buffer, directive.c_str(), va_arg(args, int));
        break;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
        // Reads a double, because float arguments are promoted to double in varargs.
        n = std::snprintf(buffer, sizeof buffer, directive.c_str(), va_arg(args, double));
        break;
    case 'p':
        n = std::snprintf(buffer, sizeof buffer, directive.c_str(), va_arg(args, void*));
        break;
    case 's': {
        const char* s = va_arg(args, const char*);
        if (s == nullptr) s = "(null)";
        // The string is measured first, so %s output is never truncated, unlike the conversions
        // that go through the fixed buffer.
        int size = std::snprintf(nullptr, 0, directive.c_str(), s);
        if (size > 0) {
            std::string text(static_cast<size_t>(size) + 1, '\0');
            std::snprintf(&text[0], text.size(), directive.c_str(), s);
            out.append(text.c_str(), static_cast<size_t>(size));
        }
        return;
    }
    default:
        // An unknown conversion is copied literally and consumes no argument.
        out += directive;
        return;
    }
    // Output past 511 bytes is cut, because snprintf returns the full length it wanted to write.
    if (n > 0) out.append(buffer, std::min(static_cast<size_t>(n), sizeof buffer - 1));
}

} // namespace

namespace compat {

CFStringRef MakeString(const std::string& utf8) {
    // Returns null if utf8 is not valid UTF-8.
    return FromBytes(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size(),
                     kCFStringEncodingUTF8, false);
}

std::string Utf8Of(CFStringRef string) {
    const CFCompatString* s = AsString(string);
    return s == nullptr ? std::string() : s->mUtf8;
}

} // namespace compat

extern "C" {

CFTypeID CFStringGetTypeID(void) {
    return compat::kTypeString;
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* text, CFStringEncoding encoding) {
    if (text == nullptr) return nullptr;
    // text must be NUL-terminated, and every byte before the NUL is decoded in encoding.
    return FromBytes(reinterpret_cast<const unsigned char*>(text), std::strlen(text), encoding,
                     false);
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean) {
    if (numBytes < 0 || (bytes == nullptr && numBytes > 0)) return nullptr;
    // The trailing Boolean is ignored.
    return FromBytes(bytes, static_cast<size_t>(numBytes), encoding, false);
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* characters, CFIndex count) {
    if (count < 0 || (characters == nullptr && count > 0)) return nullptr;
    // Units are kept exactly as given, lone surrogates included. Only the UTF-8 copy replaces
    // those surrogates.
    std::u16string units(reinterpret_cast<const char16_t*>(characters), static_cast<size_t>(count));
    std::string utf8 = EncodeUtf8(units);
    return new CFCompatString(std::move(units), std::move(utf8), false);
}

CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef string) {
    const CFCompatString* s = AsString(string);
    if (s == nullptr) return nullptr;
    // Always returns a new mortal object, even for a constant string.
    return new CFCompatString(s->mUnits, s->mUtf8, false);
}

CFStringRef CFStringCreateWithFormat(CFAllocatorRef, CFDictionaryRef, CFStringRef format, ...) {
    const CFCompatString* f = AsString(format);
    if (f == nullptr) return nullptr;
    va_list args;
    va_start(args, format);
    std::string out;
    const std::string& text = f->mUtf8;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        size_t start = i++;
        while (i < text.size() && std::strchr("-+ #0123456789.hlqzjt", text[i]) != nullptr) ++i;
        if (i >= text.size()) {
            // A directive cut off by the end of the format is copied as plain text.
            out.append(text, start, std::string::npos);
            break;
        }
        char conversion = text[i];
        if (conversion == '%') {
            out.push_back('%');
        } else if (conversion == '@') {
            CFTypeRef object = va_arg(args, CFTypeRef);
            // %@ reads a CF object and prints its Describe text, or (null) for a null object.
            out += object == nullptr ? std::string("(null)") : compat::ObjectOf(object)->Describe();
        } else {
            FormatOne(text.substr(start, i - start + 1), conversion, args, out);
        }
    }
    va_end(args);
    // Returns null if the result is not valid UTF-8, for example when a %s argument holds such
    // bytes.
    return compat::MakeString(out);
}

CFIndex CFStringGetLength(CFStringRef string) {
    const CFCompatString* s = AsString(string);
    return s == nullptr ? 0 : static_cast<CFIndex>(s->mUnits.size());
}

UniChar CFStringGetCharacterAtIndex(CFStringRef string, CFIndex index) {
    const CFCompatString* s = AsString(string);
    // An out-of-range index or a non-string gives 0.
    if (s == nullptr || index < 0 || static_cast<size_t>(index) >= s->mUnits.size()) return 0;
    return s->mUnits[static_cast<size_t>(index)];
}

void CFStringGetCharacters(CFStringRef string, CFRange range, UniChar* buffer) {
    const CFCompatString* s = AsString(string);
    // The range counts UTF-16 units and must lie inside the string, or buffer is left untouched.
    if (s == nullptr || buffer == nullptr || range.location < 0 || range.length < 0 ||
        static_cast<size_t>(range.location + range.length) > s->mUnits.size())
        return;
    std::memcpy(buffer, s->mUnits.data() + range.location,
                static_cast<size_t>(range.length) * sizeof(UniChar));
}

Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding) {
    const CFCompatString* s = AsString(string);
    if (buffer == nullptr || bufferSize <= 0) return false;
    // Written first, so any failure after this point leaves an empty C string.
    buffer[0] = '\0';
    if (s == nullptr || (encoding != kCFStringEncodingUTF8 && encoding != kCFStringEncodingASCII))
        return false;
    const std::string& utf8 = s->mUtf8;
    if (encoding == kCFStringEncodingASCII && !s->IsAscii()) return false;
    // The buffer needs room for the NUL as well, so "abc" needs a bufferSize of 4.
    if (static_cast<CFIndex>(utf8.size()) + 1 > bufferSize) return false;
    std::memcpy(buffer, utf8.c_str(), utf8.size() + 1);
    return true;
}

const char* CFStringGetCStringPtr(CFStringRef string, CFStringEncoding encoding) {
    const CFCompatString* s = AsString(string);
    if (s == nullptr) return nullptr;
    if (encoding == kCFStringEncodingUTF8 || (encoding == kCFStringEncodingASCII && s->IsAscii()))
        return s->mUtf8.c_str();
    return nullptr;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding) {
    if (length < 0) return 0;
    // Three bytes per UTF-16 unit is enough for UTF-8, because a surrogate pair of two units
    // encodes in four bytes. Other encodings get one byte per unit.
    return encoding == kCFStringEncodingUTF8 ? length * 3 : length;
}

CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFOptionFlags options) {
    const CFCompatString* x = AsString(a);
    const CFCompatString* y = AsString(b);
    // A null or non-string sorts before any string, and two of them compare equal.
    if (x == nullptr || y == nullptr)
        return x == y ? kCFCompareEqualTo
                      : (x == nullptr ? kCFCompareLessThan : kCFCompareGreaterThan);
    size_t n = std::min(x->mUnits.size(), y->mUnits.size());
    for (size_t i = 0; i < n; ++i) {
        char16_t p = x->mUnits[i];
        char16_t q = y->mUnits[i];
        // Case folding covers ASCII A to Z only. Everything else compares by UTF-16 unit value.
        if (options & kCFCompareCaseInsensitive) {
            if (p >= 'A' && p <= 'Z') p = static_cast<char16_t>(p + 32);
            if (q >= 'A' && q <= 'Z') q = static_cast<char16_t>(q + 32);
        }
        if (p != q) return p < q ? kCFCompareLessThan : kCFCompareGreaterThan;
    }
    if (x->mUnits.size() == y->mUnits.size()) return kCFCompareEqualTo;
    // When one string is a prefix of the other, the shorter sorts first, so "ab" sorts before
    // "abc".
    return x->mUnits.size() < y->mUnits.size() ? kCFCompareLessThan : kCFCompareGreaterThan;
}

CFStringRef CFCompatConstantString(const char* text) {
    // Never destroyed: constants stay valid through static destruction.
    static std::mutex* mutex = new std::mutex;
    static auto* table = new std::map<std::string, CFCompatString*>;
    if (text == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(*mutex);
    auto found = table->find(text);
    // Each distinct text yields one shared immortal object, so equal constants are the same
    // pointer and CFRelease of them does nothing.
    if (found != table->end()) return found->second;
    CFCompatString* s = FromBytes(reinterpret_cast<const unsigned char*>(text), std::strlen(text),
                                  kCFStringEncodingUTF8, true);
    // Invalid UTF-8 returns null and is not cached, so it is decoded again on every call.
    if (s == nullptr) return nullptr;
    table->emplace(text, s);
    return s;
}

} // extern "C"
