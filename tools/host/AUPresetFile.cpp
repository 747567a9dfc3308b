#include "tools/host/AUPresetFile.h"

#include "framework/Base64.h"
#include "tools/host/CFText.h"

#include <CoreFoundation/CFData.h>
#include <CoreFoundation/CFNumber.h>
#include <CoreFoundation/CFString.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

namespace {

const char kHeader[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                       "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                       "<plist version=\"1.0\">\n<dict>\n";
const char kFooter[] = "</dict>\n</plist>\n";

std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Appends one code point as UTF-8.
void AppendUtf8(uint32_t code, std::string* out) {
    if (code < 0x80) {
        *out += static_cast<char>(code);
        return;
    }
    const int extra = code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
    static const unsigned char kLead[] = {0, 0xC0, 0xE0, 0xF0};
    *out += static_cast<char>(kLead[extra] | (code >> (6 * extra)));
    for (int k = extra - 1; k >= 0; --k)
        *out += static_cast<char>(0x80 | ((code >> (6 * k)) & 0x3F));
}

// Appends character data with the five named entities and the numeric
// character references ("&#233;", "&#xE9;") replaced; an ampersand that starts
// neither stays as it is. False when a reference names no Unicode scalar
// value (a surrogate or past U+10FFFF). "&#0;" becomes a NUL, which the
// caller refuses where it matters.
bool Unescape(const std::string& text, std::string* out) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            *out += text[i];
            continue;
        }
        static const std::pair<const char*, char> entities[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        bool known = false;
        for (const auto& e : entities) {
            const std::string name = e.first;
            if (text.compare(i, name.size(), name) == 0) {
                *out += e.second;
                i += name.size() - 1;
                known = true;
                break;
            }
        }
        if (!known && text.compare(i, 2, "&#") == 0) {
            const bool hex = i + 2 < text.size() && text[i + 2] == 'x';
            const size_t first = i + (hex ? 3 : 2);
            size_t at = first;
            uint32_t code = 0;
            // Held at 0x110000, past every character, so that no count of
            // digits overflows.
            while (at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at])) &&
                   (hex || std::isdigit(static_cast<unsigned char>(text[at])))) {
                const char c =
                    static_cast<char>(std::tolower(static_cast<unsigned char>(text[at])));
                const uint32_t digit = static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
                code = std::min<uint32_t>(code * (hex ? 16 : 10) + digit, 0x110000);
                ++at;
            }
            if (at > first && at < text.size() && text[at] == ';') {
                if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
                AppendUtf8(code, out);
                i = at;
                known = true;
            }
        }
        if (!known) *out += '&';
    }
    return true;
}

// Control characters and bytes past ASCII as "\xNN": a key that is no valid
// text, shown in a message.
std::string Printable(const std::string& text) {
    std::string out;
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            static const char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

// A new string of text; null with *why set (element names where the text
// stands) when the text holds a NUL, which no C string carries, or is no
// valid UTF-8.
CFStringRef MakeText(const std::string& text, const std::string& element, std::string* why) {
    if (text.find('\0') != std::string::npos) {
        *why = element + " holds a NUL character";
        return nullptr;
    }
    CFStringRef string =
        CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                                static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8, false);
    if (!string) *why = element + " is not valid UTF-8 text";
    return string;
}

// One value's element, or "" with *error set.
std::string ValueElement(CFTypeRef value, const std::string& key, std::string* error) {
    const CFTypeID type = value ? CFGetTypeID(value) : 0;
    if (type == CFStringGetTypeID()) return "<string>" + Escape(cftext::Utf8(value)) + "</string>";
    if (type == CFNumberGetTypeID()) {
        CFNumberRef number = static_cast<CFNumberRef>(value);
        std::ostringstream text;
        if (CFNumberIsFloatType(number)) {
            double real = 0.0;
            CFNumberGetValue(number, kCFNumberDoubleType, &real);
            text.precision(17);
            text << "<real>" << real << "</real>";
        } else {
            long long integer = 0;
            CFNumberGetValue(number, kCFNumberSInt64Type, &integer);
            text << "<integer>" << integer << "</integer>";
        }
        return text.str();
    }
    if (type == CFDataGetTypeID()) {
        CFDataRef data = static_cast<CFDataRef>(value);
        const int size = static_cast<int>(CFDataGetLength(data));
        std::vector<char> text(static_cast<size_t>(Base64EncodedLength(size)) + 1);
        if (Base64Encode(CFDataGetBytePtr(data), size, text.data(), static_cast<int>(text.size())) <
            0) {
            *error = "the value of \"" + key + "\" cannot be encoded";
            return "";
        }
        return std::string("<data>") + text.data() + "</data>";
    }
    *error = "the value of \"" + key + "\" is of a kind preset files do not hold";
    return "";
}

// The plain XML reader of the flat dictionary: the character data between
// tags and the tags in order.
struct Token {
    bool tag;
    std::string text; // tag name (with a leading "/" for a closing tag, a
                      // trailing "/" for an empty one) or character data,
                      // references replaced and CDATA sections included
};

// The token of the markup between "<" and ">" (attributes dropped); false
// when it names no element, as "< a>" or "</>".
bool TagToken(const std::string& markup, std::string* tag) {
    const bool closing = !markup.empty() && markup[0] == '/';
    const bool empty = !closing && !markup.empty() && markup.back() == '/';
    const size_t first = closing ? 1 : 0;
    const size_t last = markup.size() - (empty ? 1 : 0);
    const size_t blank = markup.find_first_of(" \t\r\n", first);
    const size_t nameEnd = std::min(blank, last);
    if (nameEnd <= first) return false;
    *tag = (closing ? "/" : "") + markup.substr(first, nameEnd - first) + (empty ? "/" : "");
    return true;
}

// Every tag and run of character data; false, with *why set, on markup this
// reader does not take.
bool Tokenize(const std::string& xml, std::vector<Token>* tokens, std::string* why) {
    std::string text; // character data since the last tag
    bool inText = false;
    const auto endText = [&] {
        if (inText) tokens->push_back({false, text});
        text.clear();
        inText = false;
    };
    *why = "is no XML property list";
    size_t i = 0;
    while (i < xml.size()) {
        if (xml[i] != '<') {
            const size_t next = std::min(xml.find('<', i), xml.size());
            if (!Unescape(xml.substr(i, next - i), &text)) {
                *why = "holds a character reference to no character";
                return false;
            }
            inText = true;
            i = next;
            continue;
        }
        // Comments and CDATA sections may hold ">".
        static const char kComment[] = "<!--", kCData[] = "<![CDATA[";
        if (xml.compare(i, sizeof kComment - 1, kComment) == 0) {
            const size_t end = xml.find("-->", i + sizeof kComment - 1);
            if (end == std::string::npos) return false;
            i = end + 3;
            continue;
        }
        if (xml.compare(i, sizeof kCData - 1, kCData) == 0) {
            const size_t from = i + sizeof kCData - 1;
            const size_t end = xml.find("]]>", from);
            if (end == std::string::npos) return false;
            text.append(xml, from, end - from);
            inText = true;
            i = end + 3;
            continue;
        }
        const size_t end = xml.find('>', i);
        if (end == std::string::npos) return false;
        const std::string markup = xml.substr(i + 1, end - i - 1);
        i = end + 1;
        // A declaration or the doctype.
        if (!markup.empty() && (markup[0] == '?' || markup[0] == '!')) continue;
        std::string tag;
        if (!TagToken(markup, &tag)) return false;
        endText();
        tokens->push_back({true, tag});
    }
    endText();
    return true;
}

bool IsBlank(const Token& token) {
    return !token.tag && token.text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// The element at *at, of character data only: "<name>text</name>",
// "<name></name>" or "<name/>"; false when the tokens there are no such
// element. On success *at is past it.
bool PlainElement(const std::vector<Token>& tokens, size_t* at, std::string* name,
                  std::string* text) {
    size_t i = *at;
    if (i >= tokens.size() || !tokens[i].tag || tokens[i].text[0] == '/') return false;
    const std::string& tag = tokens[i].text;
    text->clear();
    if (tag.back() == '/') {
        *name = tag.substr(0, tag.size() - 1);
        *at = i + 1;
        return true;
    }
    *name = tag;
    if (++i < tokens.size() && !tokens[i].tag) *text = tokens[i++].text;
    if (i >= tokens.size() || !tokens[i].tag || tokens[i].text != "/" + tag) return false;
    *at = i + 1;
    return true;
}

// A new value of the element kind holding text; null with *error set when
// the text is no such value.
CFTypeRef MakeValue(const std::string& kind, const std::string& text, std::string* error) {
    // strtoll and strtod stop at a NUL: the whole text must be taken.
    const char* const textEnd = text.c_str() + text.size();
    if (kind == "string") return MakeText(text, "the <string>", error);
    if (kind == "integer") {
        errno = 0;
        char* end = nullptr;
        const long long value = std::strtoll(text.c_str(), &end, 10);
        if (errno != 0 || end == text.c_str() || end != textEnd) {
            *error = "\"" + Printable(text) + "\" is no integer";
            return nullptr;
        }
        return CFNumberCreate(nullptr, kCFNumberSInt64Type, &value);
    }
    if (kind == "real") {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (end == text.c_str() || end != textEnd || !std::isfinite(value)) {
            *error = "\"" + Printable(text) + "\" is no finite number";
            return nullptr;
        }
        return CFNumberCreate(nullptr, kCFNumberDoubleType, &value);
    }
    if (kind == "data") {
        std::string compact;
        for (char c : text)
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') compact += c;
        std::vector<uint8_t> bytes(compact.size() / 4 * 3 + 3);
        // Base64Decode reads up to a NUL and counts in int.
        const bool whole = compact.find('\0') == std::string::npos && bytes.size() <= INT_MAX;
        const int size =
            whole ? Base64Decode(compact.c_str(), bytes.data(), static_cast<int>(bytes.size()))
                  : -1;
        if (size < 0) {
            *error = "a <data> value is no Base64";
            return nullptr;
        }
        return CFDataCreate(nullptr, bytes.data(), size);
    }
    *error = "<" + kind + "> values are not preset values";
    return nullptr;
}

} // namespace

bool AUPresetFile::Write(CFDictionaryRef state, const std::string& path, std::string* error) {
    const CFIndex count = state ? CFDictionaryGetCount(state) : 0;
    std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
    if (count > 0) CFDictionaryGetKeysAndValues(state, keys.data(), values.data());
    std::vector<std::pair<std::string, std::string>> entries;
    for (CFIndex i = 0; i < count; ++i) {
        const std::string key = cftext::Utf8(keys[i]);
        const std::string element = ValueElement(values[i], key, error);
        if (element.empty()) return false;
        entries.emplace_back(key, element);
    }
    std::sort(entries.begin(), entries.end());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        *error = path + ": cannot be written";
        return false;
    }
    file << kHeader;
    for (const auto& entry : entries)
        file << "\t<key>" << Escape(entry.first) << "</key>\n\t" << entry.second << "\n";
    file << kFooter;
    file.close();
    if (!file) {
        *error = path + ": cannot be written";
        return false;
    }
    return true;
}

CFDictionaryRef AUPresetFile::Read(const std::string& path, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = path + ": cannot be read";
        return nullptr;
    }
    std::ostringstream content;
    content << file.rdbuf();
    std::vector<Token> tokens;
    const auto malformed = [&](const std::string& why) {
        *error = path + ": " + why;
        return nullptr;
    };
    std::string why;
    if (!Tokenize(content.str(), &tokens, &why)) return malformed(why);
    // plist, dict, then (key, value) pairs, /dict, /plist; character data of
    // blanks between them.
    const auto skipBlanks = [&](size_t at) {
        while (at < tokens.size() && IsBlank(tokens[at])) ++at;
        return at;
    };
    const auto isTag = [&](size_t at, const char* name) {
        return at < tokens.size() && tokens[at].tag && tokens[at].text == name;
    };
    size_t i = skipBlanks(0);
    if (!isTag(i, "plist")) return malformed("holds no dictionary");
    i = skipBlanks(i + 1);
    if (!isTag(i, "dict")) return malformed("holds no dictionary");
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    if (!dict) return malformed("cannot be held in memory");
    why.clear();
    for (i = skipBlanks(i + 1); !isTag(i, "/dict"); i = skipBlanks(i)) {
        std::string name, key;
        if (i >= tokens.size()) {
            why = "does not end its dictionary";
            break;
        }
        if (!PlainElement(tokens, &i, &name, &key) || name != "key") {
            why = "a dictionary entry has no <key>";
            break;
        }
        CFStringRef cfKey = MakeText(key, "a <key> (\"" + Printable(key) + "\")", &why);
        if (!cfKey) break;
        i = skipBlanks(i);
        std::string kind, text;
        if (i >= tokens.size() || !tokens[i].tag || tokens[i].text[0] == '/') {
            why = "\"" + key + "\" has no value";
        } else if (!PlainElement(tokens, &i, &kind, &text)) {
            why = "the value of \"" + key + "\" is not a plain value";
        } else if (CFTypeRef value = MakeValue(kind, text, &why)) {
            CFDictionarySetValue(dict, cfKey, value);
            CFRelease(value);
        } else {
            why = "\"" + key + "\": " + (why.empty() ? "out of memory" : why);
        }
        CFRelease(cfKey);
        if (!why.empty()) break;
    }
    if (why.empty() && !isTag(skipBlanks(i + 1), "/plist")) why = "does not end its dictionary";
    if (!why.empty()) {
        CFRelease(dict);
        return malformed(why);
    }
    return dict;
}
