#include "platform/compat/PropertyList.h"

#include "platform/compat/CFRuntime.h"

#include <CoreFoundation/CFNumber.h>
#include <CoreFoundation/CFString.h>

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

// A new CF value for the element whose opening tag was read; null for one
// we skip.
CFTypeRef ReadValue(Scanner& scanner, const std::string& tag) {
    std::string text;
    if (tag == "true/" || tag == "false/") {
        const SInt32 value = tag == "true/";
        return CFNumberCreate(nullptr, kCFNumberSInt32Type, &value);
    }
    if (tag == "dict" || tag == "array") {
        scanner.SkipNested();
        return nullptr;
    }
    if (!scanner.Content(tag, &text)) return nullptr;
    if (tag == "string") return MakeString(text);
    if (tag == "integer") {
        const long long value = std::strtoll(text.c_str(), nullptr, 0);
        return CFNumberCreate(nullptr, kCFNumberLongLongType, &value);
    }
    if (tag == "real") {
        const double value = std::strtod(text.c_str(), nullptr);
        return CFNumberCreate(nullptr, kCFNumberDoubleType, &value);
    }
    return nullptr;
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
        const std::string valueTag = scanner.NextTag();
        CFTypeRef value = ReadValue(scanner, valueTag);
        if (!value) continue;
        CFStringRef keyString = MakeString(key);
        CFDictionarySetValue(dictionary, keyString, value);
        CFRelease(keyString);
        CFRelease(value);
    }
    return dictionary;
}

} // namespace compat
