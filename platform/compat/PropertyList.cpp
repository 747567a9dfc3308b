#include "platform/compat/PropertyList.h"

#include "platform/compat/CFRuntime.h"

#include <CoreFoundation/CFNumber.h>
#include <CoreFoundation/CFString.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace compat {
namespace {

// Text with the five XML entities replaced.
std::string Unescape(const std::string& text) {
    static const struct {
        const char* entity;
        char c;
    } kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    for (size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& e : kEntities) {
            const size_t n = std::char_traits<char>::length(e.entity);
            if (text.compare(i, n, e.entity) == 0) {
                out += e.c;
                i += n;
                replaced = true;
                break;
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

// A cursor over the document's elements.
class Scanner {
public:
    explicit Scanner(std::string text) : mText(std::move(text)) {}

    // The next tag's name ("key", "/dict", "true/"), skipping text, comments
    // and declarations; "" at the end.
    std::string NextTag() {
        while (true) {
            const size_t open = mText.find('<', mPos);
            if (open == std::string::npos) return "";
            const size_t close = mText.find('>', open);
            if (close == std::string::npos) return "";
            mPos = close + 1;
            std::string tag = mText.substr(open + 1, close - open - 1);
            if (tag.empty() || tag[0] == '?' || tag[0] == '!') continue;
            const size_t blank = tag.find_first_of(" \t\r\n");
            if (blank != std::string::npos) {
                const bool selfClosing = tag.back() == '/';
                tag = tag.substr(0, blank) + (selfClosing ? "/" : "");
            }
            return tag;
        }
    }
    // The text up to the closing tag of name, which is consumed.
    bool Content(const std::string& name, std::string* text) {
        const std::string closing = "</" + name + ">";
        const size_t end = mText.find(closing, mPos);
        if (end == std::string::npos) return false;
        *text = Unescape(mText.substr(mPos, end - mPos));
        mPos = end + closing.size();
        return true;
    }
    // Skips a nested <dict> or <array> whose opening tag was read.
    void SkipNested() {
        int depth = 1;
        while (depth > 0) {
            const std::string tag = NextTag();
            if (tag.empty()) return;
            if (tag == "dict" || tag == "array") ++depth;
            if (tag == "/dict" || tag == "/array") --depth;
        }
    }

private:
    std::string mText;
    size_t mPos = 0;
};

// The number of an <integer>: decimal, or hexadecimal after "0x"; false
// when the text is no such number or out of range.
bool ParseInteger(const std::string& text, long long* value) {
    const size_t digits = text.find_first_not_of("+-");
    const bool hex =
        digits != std::string::npos && digits <= 1 && text.compare(digits, 2, "0x") == 0;
    errno = 0;
    char* end = nullptr;
    *value = std::strtoll(text.c_str(), &end, hex ? 16 : 10);
    return errno == 0 && end != text.c_str() && end == text.c_str() + text.size();
}

// The number of a <real>; false when the text is no number.
bool ParseReal(const std::string& text, double* value) {
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    return end != text.c_str() && end == text.c_str() + text.size();
}

// What reading one element gives.
enum class Read {
    kValue,   // a value
    kSkipped, // an element this reader does not keep, or not of its kind
    kEnd,     // the rest of the document is no property list
};

// The value of the element whose opening tag was read, in *value (a new CF
// object) when the result is kValue.
Read ReadValue(Scanner& scanner, const std::string& tag, CFTypeRef* value) {
    *value = nullptr;
    if (tag == "true/" || tag == "false/") {
        const SInt32 flag = tag == "true/";
        *value = CFNumberCreate(nullptr, kCFNumberSInt32Type, &flag);
        return Read::kValue;
    }
    if (tag == "string/") {
        *value = MakeString("");
        return Read::kValue;
    }
    if (tag == "dict" || tag == "array") {
        scanner.SkipNested();
        return Read::kSkipped;
    }
    if (tag.empty() || tag.back() == '/' || tag[0] == '/') return Read::kSkipped;
    std::string text;
    // No closing tag now means none later: the rest is not read.
    if (!scanner.Content(tag, &text)) return Read::kEnd;
    if (tag == "string") {
        *value = MakeString(text); // null for text that is no UTF-8
    } else if (tag == "integer") {
        long long integer = 0;
        if (ParseInteger(text, &integer))
            *value = CFNumberCreate(nullptr, kCFNumberLongLongType, &integer);
    } else if (tag == "real") {
        double real = 0.0;
        if (ParseReal(text, &real)) *value = CFNumberCreate(nullptr, kCFNumberDoubleType, &real);
    }
    return *value ? Read::kValue : Read::kSkipped;
}

} // namespace

CFMutableDictionaryRef ReadPropertyList(const std::string& path) {
    CFMutableDictionaryRef dictionary = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    if (!dictionary) return nullptr;
    std::ifstream file(path, std::ios::binary);
    if (!file) return dictionary;
    std::stringstream text;
    text << file.rdbuf();
    Scanner scanner(text.str());
    std::string tag;
    do {
        tag = scanner.NextTag();
    } while (!tag.empty() && tag != "dict");
    while (!tag.empty()) {
        tag = scanner.NextTag();
        std::string key;
        if (tag != "key" || !scanner.Content("key", &key)) break;
        CFTypeRef value = nullptr;
        const Read read = ReadValue(scanner, scanner.NextTag(), &value);
        if (read == Read::kEnd) break;
        if (read == Read::kSkipped) continue;
        // A key that is no UTF-8 text names nothing a caller can ask for.
        CFStringRef keyString = MakeString(key);
        if (keyString) {
            CFDictionarySetValue(dictionary, keyString, value);
            CFRelease(keyString);
        }
        CFRelease(value);
    }
    return dictionary;
}

} // namespace compat
